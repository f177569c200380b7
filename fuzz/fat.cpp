// FAT12/16/32 and exFAT: the boot sector parser, both directory-entry parsers (the exFAT one also
// piece by piece, with an unread range and read past its end entry), the chain walker, and the
// whole open-and-walk of a volume made of the input, once on one thread and once with worker
// threads, which must agree; again as the start of a partition longer than the image, and with
// an unread area of the input's choosing, which the walk reads around and the search for lost
// folders passes over.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/fat/boot_sector.hpp"
#include "engine/fat/cluster_chain.hpp"
#include "engine/fat/dir_entry.hpp"
#include "engine/fat/exfat_entry_set.hpp"
#include "engine/fat/fat_table.hpp"
#include "engine/fat/fat_volume.hpp"
#include "engine/fat/fat_walk.hpp"
#include "engine/unread_areas.hpp"

using namespace dm;
using namespace dm::fat;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  (void)parse_fat_boot(in);
  (void)parse_fat_dir(in);
  const std::vector<FatEntry> whole = parse_exfat_dir(in);
  // Read in pieces (of a size the input picks), a folder gives what it gives read whole.
  if (size >= 1) {
    const size_t piece = 32 * (size_t{data[0]} % 16 + 1);
    std::vector<FatEntry> got;
    std::vector<uint8_t> buf;
    for (size_t pos = 0; pos < size;) {
      const size_t n = std::min(piece, size - pos);
      buf.insert(buf.end(), data + pos, data + pos + n);
      pos += n;
      ExFatDirPiece p = parse_exfat_dir_piece(buf, pos == size);
      got.insert(got.end(), p.entries.begin(), p.entries.end());
      if (p.ended) break;
      buf.erase(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(p.consumed));
    }
    if (got != whole) __builtin_trap();
  }
  // The same with an unread range and past the end entry: the pieces see the range where it
  // falls in each of them, and what came before their own start.
  if (size >= 8) {
    const Extent hole{le16(in, 2) % size, uint64_t{le16(in, 4)} % 2048 + 1};
    const Extent holes[1] = {hole};
    const DirScan full{.unread = holes, .past_end = true, .ended_before = false, .cluster_count = le32(in, 4), .max_size = size};
    (void)parse_fat_dir(in, full);
    const std::vector<FatEntry> whole_past = parse_exfat_dir_piece(in, true, full).entries;
    const size_t piece = 32 * (size_t{data[1]} % 16 + 1);
    std::vector<FatEntry> got;
    std::vector<uint8_t> buf;
    uint64_t base = 0;  // where buf starts in the input
    bool ended = false;
    for (size_t pos = 0; pos < size;) {
      const size_t n = std::min(piece, size - pos);
      buf.insert(buf.end(), data + pos, data + pos + n);
      pos += n;
      std::vector<Extent> here;
      const uint64_t from = std::max(hole.offset, base), to = std::min(hole.offset + hole.len, base + buf.size());
      if (from < to) here.push_back({from - base, to - from});
      DirScan scan = full;
      scan.unread = here;
      scan.ended_before = ended;
      ExFatDirPiece p = parse_exfat_dir_piece(buf, pos == size, scan);
      got.insert(got.end(), p.entries.begin(), p.entries.end());
      ended = ended || p.ended;
      buf.erase(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(p.consumed));
      base += p.consumed;
    }
    if (got != whole_past) __builtin_trap();
  }

  // The chain walker over a FAT taken from the input, with a geometry from its first bytes.
  if (size >= 16) {
    FatGeometry g;
    g.kind = static_cast<FatKind>(data[0] % 4);
    g.cluster_size = uint64_t{512} << (data[1] % 8);
    g.cluster_count = le32(in, 2) % 100000 + 1;
    g.data_offset = le32(in, 6);
    std::vector<uint32_t> fat;
    Bytes raw = in.subspan(16);
    uint64_t entries = std::min<uint64_t>(fat_entries_in(g.kind, raw.size()), uint64_t{g.cluster_count} + 2);
    decode_fat_piece(g.kind, raw, entries, fat);
    auto c = fat_chain_extents(g, fat, le16(in, 10), uint64_t{le32(in, 12)} << (data[1] % 32),
                               static_cast<ChainMode>(data[0] / 4 % 3));
    (void)c;
  }

  // The input as a volume: open, walk, and read back the small entries.
  auto src = std::make_shared<MemorySource>(std::vector<uint8_t>(data, data + size));
  auto v = open_fat_volume(WindowSource(src, 0, size));
  if (!v) return 0;
  const CatalogueOptions options{"ORPHANS", "DELETED", std::nullopt, true};
  auto listing = build_fat_listing(v->volume, options, 0);
  // Worker threads decoding the folders read ahead must give exactly the same listing.
  auto threaded = build_fat_listing(v->volume, options, 2);
  if (listing.has_value() != threaded.has_value()) __builtin_trap();
  if (!listing) return 0;
  if (listing->entries.size() != threaded->entries.size() || listing->folders != threaded->folders ||
      listing->total_bytes != threaded->total_bytes || listing->incomplete != threaded->incomplete)
    __builtin_trap();
  for (size_t i = 0; i < listing->entries.size(); ++i) {
    const ListingEntry &a = listing->entries[i], &b = threaded->entries[i];
    if (a.path() != b.path() || a.data() != b.data() || a.id != b.id || a.size != b.size || a.mtime != b.mtime)
      __builtin_trap();
  }
  // No entry claims more than its volume holds.
  for (const auto& e : listing->entries)
    if (e.size > size || std::get<ExtentsData>(e.data()).len != e.size) __builtin_trap();
  FunctionSink sink([](Bytes) -> IoStatus { return {}; });
  for (const auto& e : listing->entries)
    if (e.size <= (1u << 20)) (void)v->volume.read_entry_data(e.data(), sink);

  // The input as the start of a partition recorded longer than the image holds: the folders
  // are read only to the image's end, and agree read ahead or not.
  if (data[0] & 1) {
    auto cut = open_fat_volume(WindowSource(src, 0, uint64_t{size} * 2 + 4096));
    if (!cut) return 0;
    auto one = build_fat_listing(cut->volume, options, 0);
    auto two = build_fat_listing(cut->volume, options, 2);
    if (one.has_value() != two.has_value()) __builtin_trap();
    if (one && (one->entries.size() != two->entries.size() || one->incomplete != two->incomplete)) __builtin_trap();
  }

  // The input with an unread area: read around, and alike with and without read-ahead.
  if (size >= 8) {
    const uint64_t at = (uint64_t{le16(in, 4)} * 512) % size;
    auto mapped = std::make_shared<MappedImageSource>(src, UnreadAreas({{at, uint64_t{data[6]} * 512 + 512}}));
    auto holed = open_fat_volume(WindowSource(mapped, 0, size));
    if (!holed) return 0;
    auto one = build_fat_listing(holed->volume, options, 0);
    auto two = build_fat_listing(holed->volume, options, 2);
    if (one.has_value() != two.has_value()) __builtin_trap();
    if (one && (one->entries.size() != two->entries.size() || one->incomplete != two->incomplete ||
                one->incomplete_folders != two->incomplete_folders || one->folders != two->folders))
      __builtin_trap();
  }
  return 0;
}
