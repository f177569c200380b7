#include "catalog.hpp"

#include "attributes.hpp"
#include "path_resolver.hpp"

namespace dm {

VolumeListing build_ntfs_listing(MftMap map, const CatalogueOptions& options) {
  VolumeListing out;
  map.finish();
  const std::optional<std::string> filter = build_path_filter(options.filter);
  PathResolver resolver(options.orphans_dir, map);
  resolver.names.reserve(map.size());
  // Each entry is taken out of the map as it is listed, so that the memory of the records
  // already listed is reused for the listing instead of adding to it.
  while (!map.empty()) {
    MftEntry e = map.take_front();
    const uint64_t r = e.record;
    if (!e.name) continue;
    if (!e.in_use && !options.include_deleted) {
      ++out.deleted_skipped;
      continue;
    }
    std::optional<Path> path = resolve_path(resolver, e, 0);
    if (!path) continue;
    if (r <= kLastSystemRecord || (!path->empty() && path->front() == "$Extend")) {
      ++out.system_skipped;
      continue;
    }
    if (!e.in_use) path->push_front(options.deleted_dir);
    if (!path_filter_matches(filter, *path)) continue;
    if (e.is_dir) {
      out.folders.push_back(std::move(*path));
      continue;
    }
    if (!e.data_attrs.empty() && (e.data_attrs.front().flags & kAttrFlagEncrypted)) {
      ++out.encrypted_skipped;
      continue;
    }
    if (e.data_cut) ++out.incomplete;
    ListingEntry le;
    le.path = std::move(*path);
    le.size = attribute_stream_size(e.data_attrs);
    le.data = NtfsAttributesData{std::move(e.data_attrs)};
    le.id = r;
    le.mtime = e.mtime;
    out.total_bytes = saturating_add(out.total_bytes, le.size);
    out.entries.push_back(std::move(le));
  }
  out.orphans = resolver.orphans;
  return out;
}

}  // namespace dm
