// A folder's file-name index on arbitrary bytes: a node as an index root and as an index block,
// then the whole volume read with an unread area over part of it (its place and length from
// the input's last 8 bytes), so that the files of the records there are named from the
// folders' indexes.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/ntfs/catalog.hpp"
#include "engine/ntfs/index_entries.hpp"
#include "engine/ntfs/mft.hpp"
#include "engine/ntfs/volume.hpp"
#include "engine/unread_areas.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dm::Bytes in(data, size);
  (void)dm::index_node_entries(in, 0);
  (void)dm::index_node_entries(in, 16);
  (void)dm::index_block_size(in);
  std::vector<uint8_t> block(data, data + size);
  (void)dm::index_block_entries(block);

  if (size < 8) return 0;
  const uint64_t at = dm::le32(in, size - 8) % size;
  const uint64_t len = uint64_t{dm::le32(in, size - 4)} % (size - at) + 1;
  auto image = std::make_shared<dm::MemorySource>(std::vector<uint8_t>(data, data + size));
  auto mapped = std::make_shared<dm::MappedImageSource>(image, dm::UnreadAreas({{at, len}}));
  auto vol = dm::open_ntfs_volume(dm::WindowSource(mapped, 0, size));
  if (!vol) return 0;
  auto scan = dm::read_mft_entries(vol->volume, nullptr, dm::MftReadOptions{0, 128});
  if (!scan) return 0;
  const std::vector<dm::LostRecord> lost = scan->lost;
  dm::CatalogueOptions opt{"ORPHANS", "DELETED", std::nullopt, true};
  dm::VolumeListing listing = dm::build_ntfs_listing(std::move(scan->entries), opt, lost);
  // Every file listed from an index is one of the lost records, listed once, at the index's size.
  for (size_t i = 1; i < listing.unread_records.size(); ++i)
    if (listing.unread_records[i - 1] >= listing.unread_records[i]) __builtin_trap();
  for (const dm::ListingEntry& e : listing.entries) {
    if (!listing.record_unread(e.id)) continue;
    bool found = false;
    for (const dm::LostRecord& l : lost) found |= l.record == e.id && l.size == e.size;
    if (!found) __builtin_trap();
  }
  return 0;
}
