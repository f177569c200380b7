// The NTFS reader on arbitrary bytes: the boot sector, record, attribute, run-list and LZNT1
// decoders one by one, then the whole volume (open, $MFT stream, listing, every entry's bytes)
// with the input as the disk. The $MFT is read both on one thread and by worker threads, which
// must agree.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/ntfs/attribute_list.hpp"
#include "engine/ntfs/attributes.hpp"
#include "engine/ntfs/boot.hpp"
#include "engine/ntfs/catalog.hpp"
#include "engine/ntfs/fixup.hpp"
#include "engine/ntfs/lznt1.hpp"
#include "engine/ntfs/mft.hpp"
#include "engine/ntfs/priority_areas.hpp"
#include "engine/ntfs/run_list.hpp"
#include "engine/ntfs/volume.hpp"

namespace {

class CountingSink final : public dm::DataSink {
 public:
  dm::IoStatus write(dm::Bytes piece) override {
    total += piece.size();
    // A sparse file may be far larger than its volume; stop early so one input stays quick.
    if (total > (64u << 20)) return dm::io_fail(dm::IoKind::Cancelled, "enough");
    return {};
  }
  uint64_t total = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dm::Bytes in(data, size);
  (void)dm::parse_ntfs_boot(in);
  std::vector<uint8_t> rec(data, data + size);
  if (dm::apply_fixup(rec)) (void)dm::parse_attributes(rec);
  (void)dm::parse_attributes(in);
  (void)dm::decode_run_list(in);
  (void)dm::attribute_list_records(in);
  (void)dm::lznt1_decompress(in, 65536);

  auto src = std::make_shared<dm::MemorySource>(std::vector<uint8_t>(data, data + size));
  (void)dm::plan_metadata_areas(*src);
  auto vol = dm::open_ntfs_volume(dm::WindowSource(src, 0, size));
  if (!vol) return 0;
  auto scan = dm::read_mft_entries(vol->volume, nullptr, dm::MftReadOptions{0, 128});
  // Worker threads with tiny batches must build exactly the map one thread builds.
  auto threaded = dm::read_mft_entries(vol->volume, nullptr, dm::MftReadOptions{2, 1});
  if (scan.has_value() != threaded.has_value()) __builtin_trap();
  if (!scan) return 0;
  if (scan->damaged != threaded->damaged || scan->entries.size() != threaded->entries.size()) __builtin_trap();
  auto t = threaded->entries.begin();
  for (const dm::MftEntry& e : scan->entries) {
    if (e != *t) __builtin_trap();
    ++t;
  }
  dm::CatalogueOptions opt{"ORPHANS", "DELETED", std::nullopt, true};
  dm::VolumeListing listing = dm::build_ntfs_listing(std::move(scan->entries), opt);
  for (const dm::ListingEntry& e : listing.entries) {
    CountingSink sink;
    // Every entry delivers exactly its listed size.
    if (vol->volume.read_entry_data(e.data(), sink) && sink.total != e.size) __builtin_trap();
  }
  return 0;
}
