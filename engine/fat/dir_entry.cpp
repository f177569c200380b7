#include "dir_entry.hpp"

#include <cstring>
#include <optional>

#include "fat_time.hpp"
#include "long_name.hpp"
#include "short_name.hpp"

namespace dm::fat {

namespace {

constexpr size_t kEntry = 32;
constexpr uint8_t kDeletedMark = 0xE5;
constexpr uint8_t kAttrLongName = 0x0F;
constexpr uint8_t kAttrVolumeLabel = 0x08;
constexpr uint8_t kAttrDirectory = 0x10;

bool is_dot_entry(Bytes e) { return bytes_equal(e, 0, ".          ") || bytes_equal(e, 0, "..         "); }

// At most how many files the folder lists, so that its list is sized once.
size_t short_entries_in(Bytes dir) {
  size_t n = 0;
  for (size_t off = 0; dir.size() - off >= kEntry && dir[off] != 0; off += kEntry) n += dir[off + 11] != kAttrLongName;
  return n;
}

// An 8.3 entry that a file system could have written: no control or forbidden bytes and no
// lower case in its name, known attribute bits, a first cluster in the volume (or none for an
// empty file), a size the volume can hold and a real date.
bool sound_short_entry(Bytes e, const DirScan& scan) {
  const uint8_t attr = e[11];
  if ((attr & 0xC0) != 0 || (attr & kAttrVolumeLabel) != 0 || e[0] == ' ') return false;
  for (size_t i = 0; i < 11; ++i) {
    const uint8_t c = e[i];
    if (i == 0 && (c == kDeletedMark || c == 0x05)) continue;
    if (c < 0x20 || (c >= 'a' && c <= 'z') || (c < 0x80 && std::strchr("\"*+,./:;<=>?[\\]|", c) != nullptr)) return false;
  }
  const bool dir = (attr & kAttrDirectory) != 0;
  const uint64_t cluster = (uint64_t{le16(e, 20)} << 16) | le16(e, 26);
  const uint64_t size = le32(e, 28);
  if (cluster == 0) {
    if (dir || size > 0) return false;
  } else if (cluster < 2 || cluster - 2 >= scan.cluster_count) {
    return false;
  }
  if ((dir && size != 0) || size > scan.max_size) return false;
  const uint16_t date = le16(e, 24);
  const unsigned month = (date >> 5) & 0x0F, day = date & 0x1F;
  return date == 0 || (month >= 1 && month <= 12 && day >= 1);
}

bool sound_long_part(Bytes e) {
  const unsigned order = e[0] & 0x1F;
  return (e[0] == kDeletedMark || ((e[0] & 0xA0) == 0 && order >= 1 && order <= 20)) && e[12] == 0 && le16(e, 26) == 0;
}

}  // namespace

bool touches_unread(std::span<const Extent> unread, size_t& from, uint64_t off, uint64_t len) {
  while (from < unread.size() && unread[from].offset + unread[from].len <= off) ++from;
  return from < unread.size() && unread[from].offset < off + len;
}

std::vector<FatEntry> parse_fat_dir(Bytes dir) { return parse_fat_dir(dir, DirScan{}).entries; }

DirEntries parse_fat_dir(Bytes dir, const DirScan& scan) {
  DirEntries result;
  std::vector<FatEntry>& out = result.entries;
  out.reserve(short_entries_in(dir));
  bool past_end = scan.ended_before;
  size_t hole = 0;
  // The parts after a hole, up to the next name's first part, end a name whose start was lost.
  bool name_cut = false;
  // Reused from one 8.3 entry to the next: a folder of long names would otherwise allocate for
  // every file.
  std::vector<LongNamePart> pending;
  for (size_t off = 0; dir.size() - off >= kEntry; off += kEntry) {
    Bytes e = dir.subspan(off, kEntry);
    // A long name whose parts the hole cut would be only part of the name.
    if (touches_unread(scan.unread, hole, off, kEntry)) {
      pending.clear();
      name_cut = true;
      continue;
    }
    if (e[0] == 0) {
      result.ended = true;
      if (!scan.past_end) break;
      past_end = true;
      pending.clear();
      name_cut = true;
      continue;
    }
    uint8_t attr = e[11];
    if (past_end && !(attr == kAttrLongName ? sound_long_part(e) : sound_short_entry(e, scan))) {
      pending.clear();
      continue;
    }
    bool deleted = e[0] == kDeletedMark;
    if (attr == kAttrLongName) {
      if ((e[0] & 0x40) && !deleted) {
        pending.clear();
        name_cut = false;
      }
      if (!name_cut) pending.push_back(parse_long_name_part(e));
      continue;
    }
    name_cut = false;
    const bool listed = !(attr & kAttrVolumeLabel) && !is_dot_entry(e);
    std::optional<std::string> long_name;
    if (listed && !pending.empty()) long_name = assemble_long_name(pending, e, deleted);
    pending.clear();
    if (!listed || (long_name && long_name->empty())) continue;
    FatEntry& f = out.emplace_back();
    f.name = long_name ? std::move(*long_name) : format_short_name(e, deleted);
    f.is_dir = (attr & kAttrDirectory) != 0;
    f.size = f.is_dir ? 0 : le32(e, 28);
    f.valid_size = f.size;
    f.mtime = fat_time_to_filetime(le16(e, 24), le16(e, 22), 0);
    f.first_cluster = (uint32_t{le16(e, 20)} << 16) | le16(e, 26);
    f.deleted = deleted;
  }
  return result;
}

}  // namespace dm::fat
