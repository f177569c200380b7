#include "dir_entry.hpp"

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

}  // namespace

std::vector<FatEntry> parse_fat_dir(Bytes dir) {
  std::vector<FatEntry> out;
  out.reserve(short_entries_in(dir));
  // Reused from one 8.3 entry to the next: a folder of long names would otherwise allocate for
  // every file.
  std::vector<LongNamePart> pending;
  for (size_t off = 0; dir.size() - off >= kEntry; off += kEntry) {
    Bytes e = dir.subspan(off, kEntry);
    if (e[0] == 0) break;
    uint8_t attr = e[11];
    bool deleted = e[0] == kDeletedMark;
    if (attr == kAttrLongName) {
      if ((e[0] & 0x40) && !deleted) pending.clear();
      pending.push_back(parse_long_name_part(e));
      continue;
    }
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
  return out;
}

}  // namespace dm::fat
