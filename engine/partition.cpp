#include "partition.hpp"

#include <algorithm>

#include "fat/boot_sector.hpp"
#include "ntfs/boot.hpp"
#include "volume_search.hpp"

namespace dm {

std::string_view scheme_name(PartitionScheme s) {
  switch (s) {
    case PartitionScheme::Whole: return "whole";
    case PartitionScheme::Mbr: return "mbr";
    case PartitionScheme::Gpt: return "gpt";
    case PartitionScheme::Search: return "search";
  }
  return "whole";
}

namespace {

constexpr uint64_t kLba = 512;
constexpr uint32_t kMaxGptEntries = 1024;
constexpr int kMaxEbrs = 128;
// Where FAT32 keeps its backup boot sector and exFAT its backup boot region, for 512-byte
// sectors (the ones partition tables count in).
constexpr uint64_t kFat32Backup = 6 * 512;
constexpr uint64_t kExFatBackup = 12 * 512;

bool has_boot_signature(Bytes s) { return s.size() >= 512 && s[510] == 0x55 && s[511] == 0xAA; }

IoResult<std::vector<uint8_t>> sector_at(const Source& src, uint64_t offset) { return src.read_to_vec(offset, 512); }

}  // namespace

IoResult<FsKind> probe_volume_kind(const Source& src, uint64_t start, uint64_t len) {
  auto first = sector_at(src, start);
  if (!first) return std::unexpected(first.error());
  const bool first_read = !src.touches_unread(start, 512);
  if (first_read)
    if (FsKind k = probe_fs_kind(*first); k != FsKind::Unknown) return k;
  // A volume that was reformatted for another system can keep the old one's backups: its own
  // signature comes first. Zeros hold no signature, so an unread head names nothing.
  auto head = src.read_to_vec(start, kForeignHeadBytes);
  if (!head) return std::unexpected(head.error());
  std::vector<uint8_t> btrfs;
  if (len > kBtrfsSuperOffset) {
    auto at = checked_add(start, kBtrfsSuperOffset);
    if (!at) return FsKind::Unknown;
    auto read = src.read_to_vec(*at, kBtrfsSuperBytes);
    if (!read) return std::unexpected(read.error());
    btrfs = std::move(*read);
  }
  if (auto foreign = probe_foreign_fs(*head, btrfs)) return foreign->kind;

  for (auto [offset, kind] : {std::pair{kFat32Backup, FsKind::Fat32}, std::pair{kExFatBackup, FsKind::ExFat}}) {
    auto at = checked_add(start, offset);
    if (!at || len < offset + 512) continue;
    auto s = sector_at(src, *at);
    if (!s) return std::unexpected(s.error());
    if (probe_fs_kind(*s) == kind && fat::parse_fat_boot(*s).kind != fat::FatKind::Invalid) return kind;
  }
  if (len >= 1024) {
    auto at = checked_add(start, len - 512);
    if (!at) return FsKind::Unknown;
    auto s = sector_at(src, *at);
    if (!s) return std::unexpected(s.error());
    if (parse_ntfs_boot(*s)) return FsKind::Ntfs;
  }
  return FsKind::Unknown;
}

namespace {

struct Detector {
  const Source& src;
  DetectDepth depth;
  std::vector<Partition> out;

  IoResult<std::vector<uint8_t>> sector(uint64_t offset) { return sector_at(src, offset); }
  bool lost(uint64_t offset, uint64_t len) const { return src.touches_unread(offset, len); }

  IoResult<FsKind> first_sector_kind(uint64_t offset) {
    auto s = sector(offset);
    if (!s) return std::unexpected(s.error());
    return probe_fs_kind(*s);
  }

  // Adds a volume at start_lba (relative to base) of sectors LBAs; an entry whose numbers
  // overflow 64 bits is skipped rather than wrapped onto some other part of the disk.
  IoStatus add(uint64_t base, uint64_t start_lba, uint64_t sectors, uint32_t number, PartitionScheme scheme) {
    auto rel = checked_mul(start_lba, kLba);
    auto start = rel ? checked_add(base, *rel) : std::nullopt;
    auto len = checked_mul(sectors, kLba);
    if (!start || !len) return {};
    auto kind = depth == DetectDepth::Copy ? probe_volume_kind(src, *start, *len) : first_sector_kind(*start);
    if (!kind) return std::unexpected(kind.error());
    out.push_back({*start, *len, number, *kind, scheme});
    return {};
  }

  struct GptArray {
    std::vector<uint8_t> bytes;
    uint64_t offset = 0;
    uint32_t count = 0;
    uint32_t entry_size = 0;
    // Whether some of its bytes stand for sectors the copy never read.
    bool lost = false;
  };

  IoResult<GptArray> gpt_array(Bytes header) {
    GptArray a;
    a.count = std::min(le32(header, 80), kMaxGptEntries);
    a.entry_size = le32(header, 84);
    if (a.entry_size < 128 || a.entry_size > 4096) return GptArray{};
    auto offset = checked_mul(le64(header, 72), kLba);
    if (!offset) return GptArray{};
    a.offset = *offset;
    auto bytes = src.read_to_vec(a.offset, uint64_t{a.count} * a.entry_size);
    if (!bytes) return std::unexpected(bytes.error());
    a.bytes = std::move(*bytes);
    a.lost = lost(a.offset, a.bytes.size());
    return a;
  }

  IoStatus gpt_entries(const GptArray& a) {
    for (uint32_t j = 0; j < a.count; ++j) {
      Bytes e = Bytes(a.bytes).subspan(size_t{j} * a.entry_size, a.entry_size);
      if (std::all_of(e.begin(), e.begin() + 16, [](uint8_t b) { return b == 0; })) continue;
      uint64_t first = le64(e, 32), last = le64(e, 40);
      if (first < 1 || first > last) continue;
      if (last - first == UINT64_MAX) continue;  // a length that cannot be counted
      if (auto r = add(0, first, last - first + 1, j + 1, PartitionScheme::Gpt); !r) return r;
    }
    return {};
  }

  // The header GPT keeps in the disk's last LBA, when it was read and names an entry array
  // that was read too; nothing otherwise.
  IoResult<bool> backup_gpt(uint64_t size) {
    if (size < 2 * kLba) return false;
    const uint64_t at = (size / kLba - 1) * kLba;
    if (lost(at, kLba)) return false;
    auto header = sector(at);
    if (!header) return std::unexpected(header.error());
    if (!bytes_equal(*header, 0, "EFI PART")) return false;
    auto table = gpt_array(*header);
    if (!table) return std::unexpected(table.error());
    if (table->count == 0 || table->lost) return false;
    if (auto r = gpt_entries(*table); !r) return std::unexpected(r.error());
    return true;
  }

  // A primary whose entry array the copy did not read gives way to the backup; with no usable
  // backup its entries that were read are used as they are.
  IoStatus gpt(Bytes header, uint64_t size) {
    auto table = gpt_array(header);
    if (!table) return std::unexpected(table.error());
    if (table->lost) {
      auto backup = backup_gpt(size);
      if (!backup) return std::unexpected(backup.error());
      if (*backup) return {};
    }
    return gpt_entries(*table);
  }

  IoStatus extended_chain(uint64_t e_lba, uint32_t& n) {
    auto chain_base = checked_mul(e_lba, kLba);
    if (!chain_base) return {};
    uint64_t p = *chain_base;
    // A link back to a record already read would list its volume again and again and
    // renumber every volume after it: a loop ends the chain as any other damage does.
    std::vector<uint64_t> seen;
    for (int i = 0; i < kMaxEbrs; ++i) {
      if (std::find(seen.begin(), seen.end(), p) != seen.end()) break;
      seen.push_back(p);
      auto ebr = sector(p);
      if (!ebr) return std::unexpected(ebr.error());
      if (!has_boot_signature(*ebr)) break;
      uint8_t type = (*ebr)[450];
      uint32_t rel = le32(*ebr, 454), count = le32(*ebr, 458);
      if (type != 0 && rel != 0)
        if (auto r = add(p, rel, count, ++n, PartitionScheme::Mbr); !r) return r;
      uint8_t link_type = (*ebr)[466];
      uint32_t link = le32(*ebr, 470);
      if (link_type == 0 || link == 0) break;
      auto next = checked_mul(e_lba + link, kLba);  // e_lba < 2^32 and link < 2^32: no overflow
      if (!next) break;
      p = *next;
    }
    return {};
  }

  IoStatus mbr(Bytes s0) {
    uint32_t n = 0;
    for (size_t i = 0; i < 4; ++i) {
      size_t at = 446 + 16 * i;
      uint8_t type = s0[at + 4];
      uint32_t start = le32(s0, at + 8), count = le32(s0, at + 12);
      if (type == 0 || start == 0) continue;
      if (type == 0x05 || type == 0x0F || type == 0x85) {
        if (auto r = extended_chain(start, n); !r) return r;
      } else if (auto r = add(0, start, count, ++n, PartitionScheme::Mbr); !r) {
        return r;
      }
    }
    return {};
  }

  static bool protective_only(Bytes s0) {
    for (size_t i = 0; i < 4; ++i)
      if (uint8_t type = s0[446 + 16 * i + 4]; type != 0 && type != 0xEE) return false;
    return true;
  }

  // With sector 0 read, a zeroed first sector and an NTFS boot sector at the end make a
  // whole-source NTFS volume, as they always have. With sector 0 never read, that backup may
  // as well end a partition: it stands for the whole source only when the volume it describes
  // starts at 0.
  IoStatus whole_from_backup(uint64_t size, bool s0_lost) {
    if (size > 1023) {
      auto last = sector(size - 512);
      if (!last) return std::unexpected(last.error());
      if (bytes_equal(*last, 3, "NTFS    ")) {
        auto boot = parse_ntfs_boot(*last);
        auto covered = boot ? checked_mul(boot->total_sectors, boot->bytes_per_sector) : std::nullopt;
        if (!s0_lost || (covered && *covered == size - 512)) {
          out.push_back({0, size, 1, FsKind::Ntfs, PartitionScheme::Whole});
          return {};
        }
      }
    }
    for (uint64_t off : {kFat32Backup, kExFatBackup}) {
      auto s = sector(off);
      if (!s) return std::unexpected(s.error());
      FsKind k = probe_fs_kind(*s);
      if (s0_lost && fat::parse_fat_boot(*s).kind == fat::FatKind::Invalid) continue;
      if (k == FsKind::ExFat || k == FsKind::Fat32) {
        out.push_back({0, size, 1, k, PartitionScheme::Whole});
        return {};
      }
    }
    return {};
  }

  IoStatus search() {
    if (depth == DetectDepth::Disk) return {};
    auto found = search_volumes(src);
    if (!found) return std::unexpected(found.error());
    out = std::move(*found);
    return {};
  }

  IoStatus run() {
    uint64_t size = src.length();
    auto s0 = sector(0);
    if (!s0) return std::unexpected(s0.error());
    const bool s0_lost = lost(0, 512);
    if (FsKind k = probe_fs_kind(*s0); k != FsKind::Unknown && !s0_lost) {
      out.push_back({0, size, 1, k, PartitionScheme::Whole});
      return {};
    }
    auto s1 = sector(512);
    if (!s1) return std::unexpected(s1.error());
    const bool s1_lost = lost(512, 512);
    if (!s1_lost && bytes_equal(*s1, 0, "EFI PART")) return gpt(*s1, size);
    if (s1_lost) {
      auto backup = backup_gpt(size);
      if (!backup) return std::unexpected(backup.error());
      if (*backup) return {};
    }
    // A protective MBR whose GPT was not read stands for no volume of its own.
    if (!s0_lost && has_boot_signature(*s0) && !(s1_lost && protective_only(*s0))) return mbr(*s0);
    if (auto r = whole_from_backup(size, s0_lost || s1_lost); !r || !out.empty()) return r;
    return search();
  }
};

}  // namespace

IoResult<std::vector<Partition>> detect_partitions(const Source& source, DetectDepth depth) {
  Detector d{source, depth, {}};
  if (auto r = d.run(); !r) return std::unexpected(r.error());
  return std::move(d.out);
}

}  // namespace dm
