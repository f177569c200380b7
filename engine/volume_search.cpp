#include "volume_search.hpp"

#include <algorithm>
#include <array>

#include "fat/boot_sector.hpp"
#include "ntfs/boot.hpp"

namespace dm {
namespace {

constexpr uint64_t kSector = 512;
// Bytes past a place that the tests of that place look at: the ext and HFS+ superblocks (at
// 1 KiB) and the backups of FAT32 (6 sectors in) and exFAT (12 sectors in); with btrfs's
// superblock (at 64 KiB), the look-ahead of the dense part.
constexpr uint64_t kNearBytes = 13 * kSector;
constexpr uint64_t kLookahead = kBtrfsSuperOffset + kBtrfsSuperBytes;
// The first kDenseSearchBytes are read in pieces of this size, each with its look-ahead.
constexpr uint64_t kDensePiece = 1ull << 20;

bool has_boot_signature(Bytes s) { return s.size() >= 512 && s[510] == 0x55 && s[511] == 0xAA; }
bool all_zero(Bytes b) {
  return std::all_of(b.begin(), b.end(), [](uint8_t v) { return v == 0; });
}

using Sector = std::array<uint8_t, 512>;

struct Found {
  uint64_t start = 0;
  uint64_t len = 0;
  FsKind kind = FsKind::Unknown;
};

// The length a FAT or exFAT boot sector gives its volume; none when it gives none.
std::optional<uint64_t> fat_volume_len(Bytes s, const fat::FatGeometry& g) {
  if (g.kind == fat::FatKind::ExFat) return checked_mul(le64(s, 72), g.bytes_per_sector);
  uint64_t total = le16(s, 19) ? le16(s, 19) : le32(s, 32);
  return checked_mul(total, g.bytes_per_sector);
}

class Search {
 public:
  Search(const Source& src, SearchPlan plan)
      : src_(src), size_(src.length()), dense_bytes_(plan.dense_bytes), step_(std::max<uint64_t>(plan.step, kSector)) {}

  IoResult<std::vector<Partition>> run() {
    uint64_t pos = 0;
    while (pos < size_) {
      const bool dense = pos < dense_bytes_;
      // Past the dense part the places looked at are the step boundaries, and the sector
      // before each for an NTFS backup boot sector.
      uint64_t place = dense ? pos : round_up(pos, step_);
      if (place >= size_) break;
      if (dense) {
        if (auto r = load(place, kSector + kLookahead, kDensePiece + kLookahead); !r) return std::unexpected(r.error());
      } else {
        const uint64_t from = place >= kSector && place - kSector >= floor_ ? place - kSector : place;
        const uint64_t need = place + kNearBytes - from;
        // The rest of a copy that stopped early was never read: its zeros are not read again.
        if (all_lost(from, need)) {
          pos = saturating_add(place, step_);
          continue;
        }
        if (auto r = load(from, need, need); !r) return std::unexpected(r.error());
        if (from < place) {
          auto f = ntfs_backup_at(from);
          if (!f) return std::unexpected(f.error());
          if (*f) {
            pos = add(**f);
            continue;
          }
        }
      }
      auto f = identify(place, dense);
      if (!f) return std::unexpected(f.error());
      if (*f) {
        pos = add(**f);
        continue;
      }
      pos = saturating_add(place, dense ? kSector : step_);
    }
    // An NTFS volume that ends the disk keeps its backup in the disk's last sector, which the
    // step boundaries miss.
    if (size_ >= 2 * kSector) {
      uint64_t last = (size_ / kSector - 1) * kSector;
      if (last >= floor_) {
        if (auto r = load(last, kSector, kSector); !r) return std::unexpected(r.error());
        auto f = ntfs_backup_at(last);
        if (!f) return std::unexpected(f.error());
        if (*f) add(**f);
      }
    }
    return std::move(out_);
  }

 private:
  static uint64_t round_up(uint64_t v, uint64_t step) {
    uint64_t r = v % step;
    return r == 0 ? v : saturating_add(v, step - r);
  }

  // Records a volume and answers where the search goes on: after it.
  uint64_t add(const Found& f) {
    uint64_t len = std::min(f.len, size_ - f.start);
    out_.push_back({f.start, len, static_cast<uint32_t>(out_.size() + 1), f.kind, PartitionScheme::Search});
    floor_ = f.start + len;
    return round_up(std::max(floor_, f.start + kSector), kSector);
  }

  bool holds(uint64_t offset, uint64_t len) const {
    return offset >= buf_at_ && offset - buf_at_ <= buf_.size() && buf_.size() - (offset - buf_at_) >= len;
  }

  // Makes [offset, offset + need) present, reading `piece` bytes from offset when it is not.
  // Nothing past the source's end is read: it is zeros.
  IoStatus load(uint64_t offset, uint64_t need, uint64_t piece) {
    const uint64_t available = offset < size_ ? size_ - offset : 0;
    need = std::min(need, available);
    if (holds(offset, need)) return {};
    auto bytes = src_.read_to_vec(offset, std::min(piece, available));
    if (!bytes) return std::unexpected(bytes.error());
    buf_ = std::move(*bytes);
    buf_at_ = offset;
    return {};
  }

  // Bytes at [offset, offset + len) of the source: from the piece loaded when it holds them,
  // else read on their own (the tests that look far are run only on a boot sector's say-so).
  IoResult<Bytes> look(uint64_t offset, uint64_t len) {
    static constexpr std::array<uint8_t, kForeignHeadBytes> kZeros{};
    if (holds(offset, len)) return Bytes(buf_).subspan(offset - buf_at_, len);
    if (offset >= size_ && len <= kZeros.size()) return Bytes(kZeros).first(len);
    auto bytes = src_.read_to_vec(offset, len);
    if (!bytes) return std::unexpected(bytes.error());
    far_ = std::move(*bytes);
    return Bytes(far_);
  }

  bool lost(uint64_t offset, uint64_t len) const { return src_.touches_unread(offset, len); }
  bool all_lost(uint64_t offset, uint64_t len) const {
    if (!src_.has_unread()) return false;
    uint64_t unread = 0;
    for (const Extent& e : src_.unread_in(offset, len)) unread += e.len;
    return unread >= len;
  }

  // Whether a FAT begins at offset: the media byte and the end-of-chain bits of entries 0
  // and 1, as every FAT12/16/32 and exFAT formatter writes them.
  IoResult<bool> fat_starts_at(uint64_t offset) {
    if (lost(offset, 4)) return false;
    auto b = look(offset, 4);
    if (!b) return std::unexpected(b.error());
    return (*b)[0] >= 0xF0 && (*b)[1] == 0xFF && (*b)[2] == 0xFF;
  }

  // The volume whose boot sector (FAT, exFAT or NTFS) or superblock starts at place.
  IoResult<std::optional<Found>> identify(uint64_t place, bool dense) {
    if (place < floor_) return std::nullopt;
    const bool place_lost = lost(place, kSector);
    if (!place_lost) {
      auto s = look(place, kSector);
      if (!s) return std::unexpected(s.error());
      if (has_boot_signature(*s)) {
        Sector sector;
        std::copy(s->begin(), s->end(), sector.begin());
        if (auto f = boot_sector_at(place, sector); !f || *f) return f;
      }
      if (auto f = foreign_at(place, dense); !f || *f) return f;
    }
    return backup_for(place, place_lost);
  }

  IoResult<std::optional<Found>> boot_sector_at(uint64_t place, Bytes s) {
    if (!has_boot_signature(s)) return std::nullopt;
    FsKind kind = probe_fs_kind(s);
    if (kind == FsKind::Ntfs) return ntfs_at(place, s);
    if (kind == FsKind::Unknown) return std::nullopt;
    fat::FatGeometry g = fat::parse_fat_boot(s);
    if (g.kind == fat::FatKind::Invalid) return std::nullopt;
    auto len = fat_volume_len(s, g);
    if (!len || *len == 0) return std::nullopt;
    return Found{place, *len, kind};
  }

  // An NTFS boot sector at place starts a volume there, unless it is the backup at the end of
  // a volume whose own first sector was not read or is not a boot sector, and whose $MFT
  // stands where the backup says.
  IoResult<std::optional<Found>> ntfs_at(uint64_t place, Bytes s) {
    auto boot = parse_ntfs_boot(s);
    if (!boot) return std::nullopt;
    auto as_backup = ntfs_backup_at(place);
    if (!as_backup || *as_backup) return as_backup;
    auto sectors = checked_add(boot->total_sectors, 1);
    auto len = sectors ? checked_mul(*sectors, boot->bytes_per_sector) : std::nullopt;
    if (!len) return std::nullopt;
    return Found{place, *len, FsKind::Ntfs};
  }

  // The volume whose NTFS backup boot sector lies at place: it starts total_sectors sectors
  // before. Taken when that start was not read, or holds no boot sector but the $MFT's first
  // record is where the backup puts it.
  IoResult<std::optional<Found>> ntfs_backup_at(uint64_t place) {
    if (lost(place, kSector)) return std::nullopt;
    auto s = look(place, kSector);
    if (!s) return std::unexpected(s.error());
    auto boot = parse_ntfs_boot(*s);
    if (!boot || !has_boot_signature(*s)) return std::nullopt;
    auto span = checked_mul(boot->total_sectors, boot->bytes_per_sector);
    if (!span || *span == 0 || *span > place || place - *span < floor_) return std::nullopt;
    const uint64_t start = place - *span;
    const NtfsBoot b = *boot;
    const Found f{start, saturating_add(*span, b.bytes_per_sector), FsKind::Ntfs};
    if (lost(start, kSector)) return f;
    auto first = look(start, kSector);
    if (!first) return std::unexpected(first.error());
    // A start between step boundaries is looked at only through its backup.
    if (FsKind k = probe_fs_kind(*first); k != FsKind::Unknown) return k == FsKind::Ntfs ? std::optional(f) : std::nullopt;
    auto mft = checked_mul(b.mft_lcn, b.cluster_size);
    auto at = mft ? checked_add(start, *mft) : std::nullopt;
    if (!at) return std::nullopt;
    auto record = look(*at, 4);
    if (!record) return std::unexpected(record.error());
    if (bytes_equal(*record, 0, "FILE")) return f;
    return std::nullopt;
  }

  IoResult<std::optional<Found>> foreign_at(uint64_t place, bool dense) {
    auto head = look(place, kForeignHeadBytes);
    if (!head) return std::unexpected(head.error());
    std::optional<ForeignVolume> v = probe_foreign_fs(*head, {});
    // btrfs leaves its first 64 KiB to boot loaders, zeroed by its formatter. Its superblock
    // lies in the piece already read in the dense part; past it, it is read only behind a
    // zeroed start, so that a step boundary holding anything else costs one read.
    if (!v && (dense || all_zero(*head))) {
      auto sb = look(saturating_add(place, kBtrfsSuperOffset), kBtrfsSuperBytes);
      if (!sb) return std::unexpected(sb.error());
      v = probe_foreign_fs({}, *sb);
    }
    if (!v) return std::nullopt;
    return Found{place, v->len, v->kind};
  }

  // A FAT32 backup boot sector six sectors in, or exFAT's backup boot region twelve sectors
  // in, standing for a volume at place whose own first sector was not read or is not a boot
  // sector. A sector that was read is taken for the lost primary only when the FAT begins
  // where the backup puts it; otherwise the backup may as well be a volume's own first sector
  // and is found as such when the search reaches it.
  IoResult<std::optional<Found>> backup_for(uint64_t place, bool place_lost) {
    for (auto [offset, kind] :
         {std::pair{uint64_t{6 * kSector}, FsKind::Fat32}, std::pair{uint64_t{12 * kSector}, FsKind::ExFat}}) {
      const uint64_t at = place + offset;
      if (at >= size_ || lost(at, kSector)) continue;
      auto s = look(at, kSector);
      if (!s) return std::unexpected(s.error());
      if (!has_boot_signature(*s) || probe_fs_kind(*s) != kind) continue;
      Sector sector;
      std::copy(s->begin(), s->end(), sector.begin());
      fat::FatGeometry g = fat::parse_fat_boot(sector);
      if (g.kind == fat::FatKind::Invalid || g.bytes_per_sector != kSector) continue;
      auto len = fat_volume_len(sector, g);
      if (!len || *len <= offset) continue;
      auto fat_here = fat_starts_at(saturating_add(place, g.fat_offset));
      if (!fat_here) return std::unexpected(fat_here.error());
      if (!*fat_here) {
        if (!place_lost) continue;
        // The backup's own place may be a volume's first sector rather than a copy.
        auto fat_there = fat_starts_at(saturating_add(at, g.fat_offset));
        if (!fat_there) return std::unexpected(fat_there.error());
        if (*fat_there) continue;
      }
      return Found{place, *len, kind};
    }
    return std::nullopt;
  }

  const Source& src_;
  const uint64_t size_;
  const uint64_t dense_bytes_;
  const uint64_t step_;
  uint64_t floor_ = 0;  // where the last volume found ends: nothing before it is looked at again
  std::vector<uint8_t> buf_;
  uint64_t buf_at_ = 0;
  std::vector<uint8_t> far_;
  std::vector<Partition> out_;
};

}  // namespace

IoResult<std::vector<Partition>> search_volumes(const Source& source, SearchPlan plan) {
  return Search(source, plan).run();
}

}  // namespace dm
