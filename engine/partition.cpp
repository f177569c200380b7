#include "partition.hpp"

#include <algorithm>

namespace dm {

std::string_view fs_kind_name(FsKind k) {
  switch (k) {
    case FsKind::Ntfs: return "NTFS";
    case FsKind::ExFat: return "exFAT";
    case FsKind::Fat32: return "FAT32";
    case FsKind::Fat1216: return "FAT12/16";
    case FsKind::Unknown: return "unknown";
  }
  return "unknown";
}

std::string_view scheme_name(PartitionScheme s) {
  switch (s) {
    case PartitionScheme::Whole: return "whole";
    case PartitionScheme::Mbr: return "mbr";
    case PartitionScheme::Gpt: return "gpt";
  }
  return "whole";
}

FsKind probe_fs_kind(Bytes s) {
  if (s.size() < 90) return FsKind::Unknown;
  if (bytes_equal(s, 3, "NTFS    ")) return FsKind::Ntfs;
  if (bytes_equal(s, 3, "EXFAT   ")) return FsKind::ExFat;
  if (bytes_equal(s, 82, "FAT32")) return FsKind::Fat32;
  if (bytes_equal(s, 54, "FAT")) return FsKind::Fat1216;
  return FsKind::Unknown;
}

namespace {

constexpr uint64_t kLba = 512;
constexpr uint32_t kMaxGptEntries = 1024;
constexpr int kMaxEbrs = 128;

bool has_boot_signature(Bytes s) { return s.size() >= 512 && s[510] == 0x55 && s[511] == 0xAA; }

struct Detector {
  const Source& src;
  std::vector<Partition> out;

  IoResult<std::vector<uint8_t>> sector(uint64_t offset) { return src.read_to_vec(offset, 512); }

  IoResult<FsKind> probe(uint64_t offset) {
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
    auto kind = probe(*start);
    if (!kind) return std::unexpected(kind.error());
    out.push_back({*start, *len, number, *kind, scheme});
    return {};
  }

  IoStatus gpt(Bytes header) {
    uint64_t array_lba = le64(header, 72);
    uint32_t count = std::min(le32(header, 80), kMaxGptEntries);
    uint32_t entry_size = le32(header, 84);
    if (entry_size < 128 || entry_size > 4096) return {};
    auto array_off = checked_mul(array_lba, kLba);
    if (!array_off) return {};
    auto table = src.read_to_vec(*array_off, uint64_t{count} * entry_size);
    if (!table) return std::unexpected(table.error());
    for (uint32_t j = 0; j < count; ++j) {
      Bytes e = Bytes(*table).subspan(size_t{j} * entry_size, entry_size);
      if (std::all_of(e.begin(), e.begin() + 16, [](uint8_t b) { return b == 0; })) continue;
      uint64_t first = le64(e, 32), last = le64(e, 40);
      if (first < 1 || first > last) continue;
      if (last - first == UINT64_MAX) continue;  // a length that cannot be counted
      if (auto r = add(0, first, last - first + 1, j + 1, PartitionScheme::Gpt); !r) return r;
    }
    return {};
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

  IoStatus whole_from_backup(uint64_t size) {
    if (size > 1023) {
      auto last = sector(size - 512);
      if (!last) return std::unexpected(last.error());
      if (bytes_equal(*last, 3, "NTFS    ")) {
        out.push_back({0, size, 1, FsKind::Ntfs, PartitionScheme::Whole});
        return {};
      }
    }
    for (uint64_t off : {uint64_t{3072}, uint64_t{6144}}) {
      auto s = sector(off);
      if (!s) return std::unexpected(s.error());
      FsKind k = probe_fs_kind(*s);
      if (k == FsKind::ExFat || k == FsKind::Fat32) {
        out.push_back({0, size, 1, k, PartitionScheme::Whole});
        return {};
      }
    }
    return {};
  }

  IoStatus run() {
    uint64_t size = src.length();
    auto s0 = sector(0);
    if (!s0) return std::unexpected(s0.error());
    if (FsKind k = probe_fs_kind(*s0); k != FsKind::Unknown) {
      out.push_back({0, size, 1, k, PartitionScheme::Whole});
      return {};
    }
    auto s1 = sector(512);
    if (!s1) return std::unexpected(s1.error());
    if (bytes_equal(*s1, 0, "EFI PART")) return gpt(*s1);
    if (!has_boot_signature(*s0)) return whole_from_backup(size);
    return mbr(*s0);
  }
};

}  // namespace

IoResult<std::vector<Partition>> detect_partitions(const Source& source) {
  Detector d{source, {}};
  if (auto r = d.run(); !r) return std::unexpected(r.error());
  return std::move(d.out);
}

}  // namespace dm
