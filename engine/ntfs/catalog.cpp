#include "catalog.hpp"

#include "../plan/unicode_lower.hpp"
#include "attributes.hpp"
#include "path_resolver.hpp"

namespace dm {

std::optional<std::string> build_path_filter(const std::optional<std::string>& filter) {
  if (!filter) return std::nullopt;
  std::string f = *filter;
  for (char& c : f)
    if (c == '/') c = '\\';
  size_t b = f.find_first_not_of('\\');
  if (b == std::string::npos) return std::string();
  size_t e = f.find_last_not_of('\\');
  return unicode_lower(f.substr(b, e - b + 1));
}

bool path_filter_matches(const std::optional<std::string>& filter, const Path& path) {
  if (!filter) return true;
  std::string joined;
  for (size_t i = 0; i < path.size(); ++i) {
    if (i) joined += '\\';
    joined += path[i];
  }
  return unicode_lower(joined).starts_with(*filter);
}

VolumeListing build_ntfs_listing(MftMap map, const CatalogueOptions& options) {
  VolumeListing out;
  map.finish();
  const std::optional<std::string> filter = build_path_filter(options.filter);
  PathResolver resolver(options.orphans_dir, map);
  out.entries.reserve(map.size());
  resolver.names.reserve(map.size());
  for (MftEntry& e : map) {
    const uint64_t r = e.record;
    if (!e.name) continue;
    if (!e.in_use && !options.include_deleted) {
      ++out.deleted_skipped;
      continue;
    }
    std::optional<Path> path = resolve_path(resolver, r, 0);
    if (!path) continue;
    if (r <= kLastSystemRecord || (!path->empty() && path->front() == "$Extend")) {
      ++out.system_skipped;
      continue;
    }
    if (!e.in_use) path->insert(path->begin(), options.deleted_dir);
    if (!path_filter_matches(filter, *path)) continue;
    if (e.is_dir) {
      out.folders.push_back(std::move(*path));
      continue;
    }
    if (!e.data_attrs.empty() && (e.data_attrs.front().flags & kAttrFlagEncrypted)) {
      ++out.encrypted_skipped;
      continue;
    }
    ListingEntry le;
    le.path = std::move(*path);
    le.size = attribute_stream_size(e.data_attrs);
    le.data = NtfsAttributesData{std::move(e.data_attrs)};
    le.id = r;
    le.mtime = e.mtime;
    out.total_bytes = saturating_add(out.total_bytes, le.size);
    out.entries.push_back(std::move(le));
    // A file is nobody's parent (only folders are), so its name is no longer needed.
    e.name.reset();
  }
  out.orphans = resolver.orphans;
  out.incomplete = 0;
  return out;
}

}  // namespace dm
