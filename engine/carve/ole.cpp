/*
 * Finds where an OLE compound file (doc, xls, ppt, vsd, msg) ends and which extension it gets. It
 * gathers the FAT sector list from the header and the DIFAT chain, then reads the FAT. The file
 * ends after the last FAT entry that is not free. The directory chain is then followed through the
 * FAT, and the first known stream name picks the extension. With no known stream there is no hit.
 */
#include <string_view>
#include <vector>

#include "end_finders.hpp"

namespace dm::carve {
namespace {

// Sector numbers up to this value are regular sectors. The values above it mark free sectors,
// chain ends and other special entries.
constexpr uint32_t kLastRegular = 0xFFFFFFF9;  // above: free, end-of-chain and other markers
constexpr uint32_t kFree = 0xFFFFFFFF;
// Caps on chain walks, so a looping chain cannot run forever.
constexpr uint64_t kMaxDifatSectors = 4096;
constexpr uint64_t kMaxDirectorySectors = 64;

// The name of a 128-byte directory entry compared with ASCII text. The names that matter are
// ASCII, so comparing UTF-16 code units gives what decoding first would: an unpaired
// surrogate decodes to U+FFFD, which equals no ASCII character.
struct DirName {
  // Points at the whole 128-byte entry, whose name starts at byte 0.
  Bytes units;  // UTF-16LE code units
  // The number of UTF-16 units in the name, without the terminating null.
  size_t count = 0;
  bool equals(std::string_view s) const { return count == s.size() && starts_with(s); }
  bool starts_with(std::string_view s) const {
    if (count < s.size()) return false;
    for (size_t i = 0; i < s.size(); ++i)
      if (le16(units, 2 * i) != static_cast<uint8_t>(s[i])) return false;
    return true;
  }
};

// Maps the first recognised stream name to an extension. msg matches on the name prefix only.
std::optional<std::string> ext_of_stream(const DirName& n) {
  if (n.equals("Book") || n.equals("Workbook")) return "xls";
  if (n.equals("WordDocument")) return "doc";
  if (n.equals("VisioDocument")) return "vsd";
  if (n.equals("PowerPoint Document")) return "ppt";
  if (n.starts_with("__substg1.0_")) return "msg";
  return std::nullopt;
}

}  // namespace

std::optional<CarveHit> find_ole_end(CarveReader& r, uint64_t offset) {
  auto hb = r.carve_read(offset, 512);
  if (!hb) return std::nullopt;
  const std::vector<uint8_t> header(hb->begin(), hb->end());
  const Bytes h(header);
  const uint16_t shift = le16(h, 30);
  // The sector shift must be 9 or 12, giving 512- or 4096-byte sectors, and the mini-sector shift
  // must be 6.
  if ((shift != 9 && shift != 12) || le16(h, 32) != 6) return std::nullopt;
  const uint64_t ss = 1ull << shift;
  const uint32_t fat_count = le32(h, 44);
  if (fat_count < 1 || fat_count > 65536) return std::nullopt;
  // The FAT sectors must fit in what follows the header before any list is built from them.
  const uint64_t room = r.source_len() - offset;
  // fat_count is at most 65536 and ss at most 4096, so the product stays below 2^29 and cannot
  // overflow.
  if (fat_count * ss > room) return std::nullopt;
  // Sector n sits one sector after its number because the header fills the first sector. An
  // overflowing product is carried as UINT64_MAX.
  auto sector_at = [&](uint64_t n) { return checked_add(offset, checked_mul(n + 1, ss).value_or(UINT64_MAX)); };
  auto read_sector = [&](uint64_t n) -> std::optional<Bytes> {
    auto at = sector_at(n);
    if (!at) return std::nullopt;
    return r.carve_read(*at, ss);
  };

  std::vector<uint32_t> fat_sectors;
  // The header holds the first 109 FAT sector numbers starting at byte 76. Special values are
  // skipped.
  for (size_t i = 0; i < 109; ++i) {
    const uint32_t v = le32(h, 76 + 4 * i);
    if (v <= kLastRegular) fat_sectors.push_back(v);
  }
  uint32_t chain = le32(h, 68);
  // Each DIFAT sector holds per - 1 FAT sector numbers, and its last slot links to the next DIFAT
  // sector.
  for (uint64_t n = 0; fat_sectors.size() < fat_count && chain <= kLastRegular && n < kMaxDifatSectors; ++n) {
    auto sec = read_sector(chain);
    if (!sec) return std::nullopt;
    const size_t per = static_cast<size_t>(ss / 4);
    for (size_t i = 0; i + 1 < per; ++i) {
      const uint32_t v = le32(*sec, 4 * i);
      if (v <= kLastRegular) fat_sectors.push_back(v);
    }
    chain = le32(*sec, 4 * (per - 1));
  }
  if (fat_sectors.size() < fat_count) return std::nullopt;
  // FAT sector numbers beyond fat_count are dropped.
  fat_sectors.resize(fat_count);

  std::vector<uint32_t> fat;
  fat.reserve(static_cast<size_t>(fat_count * ss / 4));
  for (uint32_t s : fat_sectors) {
    auto sec = read_sector(s);
    if (!sec) return std::nullopt;
    for (size_t i = 0; i < ss / 4; ++i) fat.push_back(le32(*sec, 4 * i));
  }
  // Trailing free entries are trimmed to find the last used sector. For example, with ss = 512 and
  // last = 10, the end is 11 * 512 = 5632 bytes after offset.
  uint64_t last = fat.size();
  while (last > 0 && fat[last - 1] == kFree) --last;
  if (last == 0) return std::nullopt;
  auto end = checked_mul(last + 1, ss);  // the header sector plus sectors 0 ..= last - 1
  if (!end) return std::nullopt;
  const uint64_t file_end = saturating_add(offset, *end);

  // The directory chain starts at the sector named at header byte 48. The walk stops at any value
  // outside the FAT, such as an end-of-chain marker, or after 64 sectors.
  uint64_t dir = le32(h, 48);
  for (uint64_t n = 0; n < kMaxDirectorySectors && dir < fat.size(); ++n) {
    auto sec = read_sector(dir);
    if (!sec) return std::nullopt;
    for (size_t e = 0; e + 128 <= sec->size(); e += 128) {
      const Bytes entry = sec->subspan(e, 128);
      const uint16_t name_len = le16(entry, 64);
      // The name length is in bytes and includes the null. Lengths below 4 hold at most one
      // character and cannot match.
      if (name_len < 4) continue;
      // For example, "Book" has name_len 10, and 10 / 2 - 1 = 4 units. The cap of 64 keeps the
      // name inside its field.
      const DirName name{entry, static_cast<size_t>(std::min<uint16_t>(name_len, 64) / 2 - 1)};
      if (auto ext = ext_of_stream(name)) return make_hit(r, *ext, offset, file_end);
    }
    dir = fat[static_cast<size_t>(dir)];
  }
  return std::nullopt;
}

}  // namespace dm::carve
