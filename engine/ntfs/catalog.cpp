#include "catalog.hpp"

#include <algorithm>
#include <unordered_map>

#include "path_resolver.hpp"

namespace dm {

VolumeListing build_ntfs_listing(MftMap map, const CatalogueOptions& options, const std::vector<LostRecord>& lost) {
  VolumeListing out;
  map.finish();
  const std::optional<std::string> filter = build_path_filter(options.filter);
  PathResolver resolver(options.orphans_dir, map);
  // The listing's copy of a resolver's folder path, made once per folder: as it is, and with
  // the deleted folder in front.
  std::unordered_map<const Path*, const Path*> live_folders, deleted_folders;
  auto listed_folder = [&](const Path* folder, bool deleted) {
    auto [it, fresh] = (deleted ? deleted_folders : live_folders).try_emplace(folder, nullptr);
    if (fresh) {
      Path path = *folder;
      if (deleted) path.push_front(options.deleted_dir);
      it->second = out.add_entry_folder(std::move(path));
    }
    return it->second;
  };
  // Each entry is taken out of the map as it is listed, so that the memory of the records
  // already listed is reused for the listing instead of adding to it. Their names and data
  // stay where they are: the listing takes over the map's bytes.
  while (!map.empty()) {
    MftEntry e = map.take_front();
    const uint64_t r = e.record;
    if (!e.name) continue;
    if (!e.in_use && !options.include_deleted) {
      ++out.deleted_skipped;
      continue;
    }
    if (e.is_dir) {
      const Path* found = folder_path(resolver, e, 0);
      if (!found) continue;
      if (r <= kLastSystemRecord || (!found->empty() && found->front() == "$Extend")) {
        ++out.system_skipped;
        continue;
      }
      Path path = *found;
      if (!e.in_use) path.push_front(options.deleted_dir);
      if (path_filter_matches(filter, path)) out.folders.push_back(std::move(path));
      continue;
    }
    std::optional<PlacedName> placed = place_record(resolver, e, 0);
    if (!placed) continue;
    const std::string_view top = placed->folder->empty() ? std::string_view(placed->name) : placed->folder->front();
    if (r <= kLastSystemRecord || top == "$Extend") {
      ++out.system_skipped;
      continue;
    }
    const Path* folder = listed_folder(placed->folder, !e.in_use);
    if (filter && !path_filter_matches(filter, Path(*folder, placed->name))) continue;
    const PackedStreamHead head = packed_stream_head(e.data);
    if (head.flags & kAttrFlagEncrypted) {
      ++out.encrypted_skipped;
      continue;
    }
    if (e.data_cut) ++out.incomplete;
    uint64_t size = head.size;
    if (!lost.empty()) {
      auto it = std::lower_bound(lost.begin(), lost.end(), r,
                                 [](const LostRecord& x, uint64_t record) { return x.record < record; });
      if (it != lost.end() && it->record == r) {
        size = it->size;
        out.unread_records.push_back(r);
      }
    }
    // Nearly every name is kept as the record gave it.
    const std::string_view name = placed->name == *e.name ? *e.name : out.bytes.store(placed->name);
    out.add(folder, name, e.data, r, size, e.mtime);
    out.total_bytes = saturating_add(out.total_bytes, size);
  }
  out.orphans = resolver.orphans;
  out.bytes.adopt(std::move(map.bytes));
  return out;
}

}  // namespace dm
