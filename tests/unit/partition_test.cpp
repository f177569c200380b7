/*
 * Tests for partition and volume detection that build disk images in memory and check what
 * `detect_partitions`, `probe_fs_kind`, `probe_volume_kind` and `probe_foreign_fs` report. `Image`
 * and the free helpers write MBR and EBR tables, GPT headers and entries, and boot sectors or
 * superblocks at chosen byte offsets. `Image::detect` runs detection with no depth argument.
 * `detect_with_unread` zeroes the extents a copy never read and runs `DetectDepth::Copy` over a
 * `MappedImageSource`, which may probe backups and search the disk. Each expected `Partition`
 * lists start byte, length in bytes, number, file system kind and scheme.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/partition.hpp"
#include "engine/unread_areas.hpp"
#include "engine/volume_search.hpp"
#include "test_support.hpp"

namespace dm {
namespace {

// A zero-filled buffer of fixed size that the helpers below write into. Every offset is a byte
// offset from the buffer's start and must lie inside it, since `put` and the indexed stores do no
// bounds check.
struct Image {
  std::vector<uint8_t> b;
  explicit Image(size_t size) : b(size, 0) {}
  void put(size_t off, std::string_view s) { std::memcpy(&b[off], s.data(), s.size()); }
  void u32(size_t off, uint32_t v) { test::put32(b, off, v); }
  void u64(size_t off, uint64_t v) { test::put64(b, off, v); }
  // Stores 0x55 then 0xAA at bytes 510 and 511 of the sector starting at `sector_off`. The comma
  // operator keeps both stores in one statement.
  void signature(size_t sector_off) { b[sector_off + 510] = 0x55, b[sector_off + 511] = 0xAA; }
  // Fills entry `i` of a table of 16-byte entries at `table_off`: type at byte 4, starting sector
  // at 8 and sector count at 12, all other bytes left zero. Callers pass 446, where the table sits
  // in an MBR or EBR sector.
  void mbr_entry(size_t table_off, int i, uint8_t type, uint32_t start, uint32_t count) {
    size_t at = table_off + 16 * i;
    b[at + 4] = type;
    u32(at + 8, start);
    u32(at + 12, count);
  }
  // These four write only a name string, at offset 3, 82, 3 or 54, and no other boot sector field.
  // That is enough for `probe_fs_kind`, but a full volume probe does not accept it as a backup.
  void ntfs(size_t off) { put(off + 3, "NTFS    "); }
  void fat32(size_t off) { put(off + 82, "FAT32"); }
  void exfat(size_t off) { put(off + 3, "EXFAT   "); }
  void fat16(size_t off) { put(off + 54, "FAT16"); }
  // `value()` assumes detection succeeds, so each caller checks only the list of volumes.
  std::vector<Partition> detect() const { return detect_partitions(MemorySource(b)).value(); }
};

// Writes the header into LBA 1 (byte 512): the signature, the entry array's first LBA at 72, the
// entry count at 80 and the entry size at 84. No checksum fields are written.
void gpt_header(Image& im, uint64_t array_lba, uint32_t count, uint32_t size) {
  im.put(512, "EFI PART");
  im.u64(512 + 72, array_lba);
  im.u32(512 + 80, count);
  im.u32(512 + 84, size);
}
// Places entry `index` at byte 1024 + index × entry_size, so it matches only a header whose array
// LBA is 2. First and last LBA are both inclusive: 2048..4095 is 2048 sectors, 1 MiB.
void gpt_entry(Image& im, size_t index, uint64_t first, uint64_t last, uint32_t entry_size = 128) {
  size_t at = 1024 + index * entry_size;
  im.b[at] = 0xAF;  // non-zero type GUID
  im.u64(at + 32, first);
  im.u64(at + 40, last);
}

// With no table, a boot sector or its backup makes the whole source one volume, numbered 1, of the
// source's full length.
TEST(DetectPartitions, WholeSourceVolumes) {
  Image fat(1 << 20);
  fat.fat32(0);
  EXPECT_EQ(fat.detect(), (std::vector<Partition>{{0, 1 << 20, 1, FsKind::Fat32, PartitionScheme::Whole}}));

  // Only bytes 3..10 of the last sector (1 MiB − 512) are set, and detection still names NTFS
  // there.
  Image ntfs_backup(1 << 20);  // sector 0 zeroed, NTFS backup boot sector at the end
  ntfs_backup.ntfs((1 << 20) - 512);
  EXPECT_EQ(ntfs_backup.detect(), (std::vector<Partition>{{0, 1 << 20, 1, FsKind::Ntfs, PartitionScheme::Whole}}));

  Image fat_backup(1 << 20);
  // Byte 3072 is sector 6, where a FAT32 backup boot sector is looked for.
  fat_backup.fat32(3072);
  EXPECT_EQ(fat_backup.detect()[0].fs_kind, FsKind::Fat32);

  Image exfat_backup(1 << 20);
  // Byte 6144 is sector 12, the start of an exFAT backup boot region.
  exfat_backup.exfat(6144);
  EXPECT_EQ(exfat_backup.detect()[0].fs_kind, FsKind::ExFat);

  Image fat16_at_backup(1 << 20);  // only exFAT and FAT32 count as backups there
  fat16_at_backup.fat16(3072);
  EXPECT_TRUE(fat16_at_backup.detect().empty());

  // At 600 bytes, only sector 0 fits and it is all zero, so nothing is found.
  Image tiny(600);  // no room for a backup at the end
  EXPECT_TRUE(tiny.detect().empty());
}

// Entry 0 becomes number 1 and entry 2 becomes number 3: a number is the entry's index plus one,
// so the empty entry 1 leaves a gap. Entry 0 starts at 2048 × 512 = 1 MiB and is (4095 − 2048 + 1)
// × 512 = 1 MiB long.
TEST(DetectPartitions, GptEntries) {
  Image im(4 << 20);
  gpt_header(im, 2, 128, 128);
  gpt_entry(im, 0, 2048, 4095);
  gpt_entry(im, 2, 4096, 6143);
  im.ntfs(2048 * 512);
  auto p = im.detect();
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0], (Partition{2048 * 512, 2048 * 512, 1, FsKind::Ntfs, PartitionScheme::Gpt}));
  EXPECT_EQ(p[1], (Partition{4096 * 512, 2048 * 512, 3, FsKind::Unknown, PartitionScheme::Gpt}));
}

TEST(DetectPartitions, GptDamage) {
  Image many(1 << 20);
  // The header claims 5000 entries, but only the first 1024 are read. Index 1023 is seen, with
  // number 1024, and index 1024 is not.
  gpt_header(many, 2, 5000, 128);
  gpt_entry(many, 1023, 10, 20);
  gpt_entry(many, 1024, 30, 40);  // past the 1024-entry limit
  auto p = many.detect();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].number, 1024u);

  Image small_entries(1 << 20);
  // An entry size of 64, below the 128 bytes an entry occupies here, makes the whole array be
  // ignored.
  gpt_header(small_entries, 2, 4, 64);
  gpt_entry(small_entries, 0, 10, 20, 64);
  EXPECT_TRUE(small_entries.detect().empty());

  Image bad(1 << 20);
  gpt_header(bad, 2, 4, 128);
  gpt_entry(bad, 0, 0, 20);                    // first LBA 0
  gpt_entry(bad, 1, 30, 20);                   // inverted
  // (UINT64_MAX / 256) × 512 does not fit in 64 bits, so the byte start cannot be formed and the
  // entry is dropped.
  gpt_entry(bad, 2, UINT64_MAX / 256, UINT64_MAX / 256);  // start overflows bytes
  gpt_entry(bad, 3, 1, UINT64_MAX);            // length overflows
  EXPECT_TRUE(bad.detect().empty());

  Image huge_array(1 << 20);
  // An array LBA this large overflows as a byte offset, so no entry is read at all.
  gpt_header(huge_array, UINT64_MAX / 4, 4, 128);
  EXPECT_TRUE(huge_array.detect().empty());
}

// Numbers follow table order, with an extended entry's logicals taking numbers where it stands.
// Entry 0 is 1, the chain under entry 1 is 2 and 3, and entry 2 at sector 14000 is 4. Entry 3 has
// a zero start and takes no number.
TEST(DetectPartitions, MbrWithExtendedChainNumbersLogicalsWhereTheirEntryStands) {
  Image im(8 << 20);
  im.signature(0);
  im.mbr_entry(446, 0, 0x07, 2048, 1000);
  im.mbr_entry(446, 1, 0x0F, 4096, 8000);
  im.mbr_entry(446, 2, 0x0C, 14000, 100);
  im.mbr_entry(446, 3, 0x83, 0, 100);  // zero start: skipped
  // EBR 1 at 4096: logical at +63, link to 5096
  size_t e1 = 4096 * 512;
  im.signature(e1);
  im.mbr_entry(e1 + 446, 0, 0x07, 63, 500);
  // A logical's start is relative to its own EBR: 4096 + 63. The link's 1000 is relative to the
  // extended partition's start, giving the next EBR at 5096.
  im.mbr_entry(e1 + 446, 1, 0x05, 1000, 2000);
  size_t e2 = 5096 * 512;
  im.signature(e2);
  im.mbr_entry(e2 + 446, 0, 0x0B, 63, 0);  // sector count 0: a volume of length 0
  im.ntfs(2048 * 512);
  im.fat32((4096 + 63) * 512);
  auto p = im.detect();
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[0], (Partition{2048 * 512, 1000 * 512, 1, FsKind::Ntfs, PartitionScheme::Mbr}));
  EXPECT_EQ(p[1], (Partition{(4096 + 63) * 512, 500 * 512, 2, FsKind::Fat32, PartitionScheme::Mbr}));
  EXPECT_EQ(p[2], (Partition{(5096 + 63) * 512, 0, 3, FsKind::Unknown, PartitionScheme::Mbr}));
  EXPECT_EQ(p[3], (Partition{14000ull * 512, 100 * 512, 4, FsKind::Unknown, PartitionScheme::Mbr}));
}

// A chain whose link records loop lists each logical volume once and ends at the loop, so the
// primary after it keeps its number.
TEST(DetectPartitions, LoopingChainVisitsEachRecordOnce) {
  // For "a record linking to itself", links {1, 1} put EBRs at 2048 and 2049, and the second links
  // back to 2049. That gives two logicals before the loop is noticed, and the primary at 4000
  // becomes number 3.
  struct Case {
    const char* what;
    std::vector<uint32_t> links;  // the link of each EBR at 2048 + i, relative to 2048
    size_t logicals;
  };
  const Case cases[] = {
      {"a record linking to itself", {1, 1}, 2},
      {"two records linking to each other", {1, 2, 1}, 3},
      {"a record linking back to the first of three", {1, 2, 3, 1}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Image im(4 << 20);
    im.signature(0);
    // Table entry 0 is the extended partition and entry 1 a primary. The primary is listed last
    // and numbered after all the logicals.
    im.mbr_entry(446, 0, 0x05, 2048, 100);
    im.mbr_entry(446, 1, 0x07, 4000, 10);
    for (size_t i = 0; i < c.links.size(); ++i) {
      size_t e = (2048 + i) * 512;
      im.signature(e);
      im.mbr_entry(e + 446, 0, 0x07, 63, 10);
      im.mbr_entry(e + 446, 1, 0x05, c.links[i], 10);
    }
    auto p = im.detect();
    ASSERT_EQ(p.size(), c.logicals + 1);
    for (size_t i = 0; i < c.logicals; ++i) {
      // Each logical starts 63 sectors past its own EBR, at (2048 + i + 63) × 512.
      EXPECT_EQ(p[i].start, (2048 + i + 63) * 512);
      EXPECT_EQ(p[i].number, i + 1);
    }
    EXPECT_EQ(p.back(), (Partition{4000 * 512, 10 * 512, static_cast<uint32_t>(c.logicals + 1), FsKind::Unknown,
                                   PartitionScheme::Mbr}));
  }
}

// A sound chain longer than any loop check needs still ends after 128 records.
TEST(DetectPartitions, ChainStopsAfter128Records) {
  Image im(4 << 20);
  im.signature(0);
  im.mbr_entry(446, 0, 0x05, 2048, 100);
  // Two hundred EBRs, each linking to the next one with no loop. Only 128 logicals come back, and
  // there is no other primary to add to the count.
  for (uint32_t i = 0; i < 200; ++i) {
    size_t e = (2048 + i) * 512;
    im.signature(e);
    im.mbr_entry(e + 446, 0, 0x07, 63, 10);
    im.mbr_entry(e + 446, 1, 0x05, i + 1, 10);
  }
  EXPECT_EQ(im.detect().size(), 128u);
}

// "EFI PART" at byte 4096 is LBA 1 only for 4096-byte sectors. Read with 512-byte sectors, no GPT
// is found, and the 0xEE entry is listed as an ordinary MBR volume starting at 1 × 512.
TEST(DetectPartitions, GptForLargeSectorsIsSeenAsItsProtectiveMbr) {
  Image im(1 << 20);
  im.signature(0);
  im.mbr_entry(446, 0, 0xEE, 1, 255);
  im.put(4096, "EFI PART");
  auto p = im.detect();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0], (Partition{512, 255 * 512, 1, FsKind::Unknown, PartitionScheme::Mbr}));
}

// Each later name overrides the earlier one: "FAT" at 54 gives FAT12/16, then "FAT32" at 82 wins
// over it, then "NTFS" at 3 wins over both.
TEST(ProbeFsKind, TestsRunInTableOrder) {
  std::vector<uint8_t> s(512, 0);
  std::memcpy(&s[54], "FAT", 3);
  EXPECT_EQ(probe_fs_kind(s), FsKind::Fat1216);
  std::memcpy(&s[82], "FAT32", 5);
  EXPECT_EQ(probe_fs_kind(s), FsKind::Fat32);
  std::memcpy(&s[3], "NTFS    ", 8);
  EXPECT_EQ(probe_fs_kind(s), FsKind::Ntfs);
  // Cut to 89 bytes, a sector that names NTFS in bytes 3..10 still gives Unknown, so a short
  // sector is refused before any name is tested.
  EXPECT_EQ(probe_fs_kind(Bytes(s).first(89)), FsKind::Unknown);
}


// Boot sectors that parse, with the FAT or $MFT where they say, as formatters write them.
constexpr uint64_t kMiB = 1 << 20;

// Writes a FAT32 BPB with 512-byte sectors, one sector a cluster, 32 reserved sectors, two FATs,
// media 0xF8 and the root at cluster 2. It also sets the backup boot sector at 6. FAT size is
// sectors / 128 + 1, since 128 four-byte entries fill a sector: 8192 sectors give 65.
void fat32_boot(Image& im, size_t off, uint32_t sectors) {
  im.b[off + 11] = 0x00, im.b[off + 12] = 0x02;  // 512 bytes a sector
  im.b[off + 13] = 1;
  test::put16(im.b, off + 14, 32);
  im.b[off + 16] = 2;
  im.b[off + 21] = 0xF8;
  im.u32(off + 32, sectors);
  im.u32(off + 36, sectors / 128 + 1);
  im.u32(off + 44, 2);
  test::put16(im.b, off + 50, 6);
  im.put(off + 82, "FAT32   ");
  im.signature(off);
}
// Adds the backup at sector 6 and, at sector 32 where the reserved area ends, the FAT's first
// entry. A search can check that entry to confirm the volume.
void fat32_volume(Image& im, size_t off, uint32_t sectors) {
  fat32_boot(im, off, sectors);
  fat32_boot(im, off + 3072, sectors);
  im.u32(off + 32 * 512, 0x0FFFFFF8);
}
// exFAT fields: volume length at 72, FAT at sector 24 spanning 8 sectors, cluster heap at 32, 100
// clusters and root at cluster 4. The shift bytes 9 and 3 give 512-byte sectors and 8-sector
// clusters, and the last of them sets one FAT.
void exfat_boot(Image& im, size_t off, uint64_t sectors) {
  im.put(off + 3, "EXFAT   ");
  im.u64(off + 72, sectors);
  im.u32(off + 80, 24);
  im.u32(off + 84, 8);
  im.u32(off + 88, 32);
  im.u32(off + 92, 100);
  im.u32(off + 96, 4);
  im.b[off + 108] = 9, im.b[off + 109] = 3, im.b[off + 110] = 1;
  im.signature(off);
}
// The backup boot region starts at sector 12, and the FAT at sector 24 gets its first entries.
void exfat_volume(Image& im, size_t off, uint64_t sectors) {
  exfat_boot(im, off, sectors);
  exfat_boot(im, off + 6144, sectors);
  im.u64(off + 24 * 512, 0xFFFFFFFFFFFFFFF8ull);
}
// NTFS with 512-byte sectors and 8-sector (4 KiB) clusters, $MFT at cluster 4 and $MFTMirr at
// cluster 8. Byte 64, 0xF6, is −10 as a signed byte, which sets the record size to 2^10 bytes.
void ntfs_boot(Image& im, size_t off, uint64_t total_sectors) {
  im.put(off + 3, "NTFS    ");
  im.b[off + 11] = 0x00, im.b[off + 12] = 0x02;
  im.b[off + 13] = 8;
  im.u64(off + 40, total_sectors);
  im.u64(off + 48, 4);
  im.u64(off + 56, 8);
  im.b[off + 64] = 0xF6;  // 1 KiB records
  im.signature(off);
}
// An NTFS volume of `sectors` sectors: the boot sector, its backup in the last sector (outside
// the count the boot sector gives, as Windows and mkntfs leave it) and the $MFT's first record.
void ntfs_volume(Image& im, size_t off, uint64_t sectors) {
  // The boot sector counts `sectors − 1`, so the backup in the last sector lies one sector past
  // the counted length.
  ntfs_boot(im, off, sectors - 1);
  ntfs_boot(im, off + (sectors - 1) * 512, sectors - 1);
  // $MFT at cluster 4 is byte 4 × 4096 from the volume's start; "FILE" opens its first record.
  im.put(off + 4 * 4096, "FILE");
}
// The superblock sits 1024 bytes into the volume. The log block size of 2 gives 1024 << 2 =
// 4096-byte blocks, so 2048 blocks make the 8 MiB the expected volumes report.
void ext_super(Image& im, size_t off, uint32_t compat, uint32_t incompat, uint32_t ro_compat) {
  size_t sb = off + 1024;
  im.u32(sb + 0, 1024);     // inodes
  im.u32(sb + 4, 2048);     // blocks
  im.u32(sb + 24, 2);       // 4 KiB blocks
  im.u32(sb + 32, 32768);   // blocks a group
  im.u32(sb + 40, 1024);    // inodes a group
  test::put16(im.b, sb + 56, 0xEF53);
  im.u32(sb + 76, 1);
  im.u32(sb + 92, compat);
  im.u32(sb + 96, incompat);
  im.u32(sb + 100, ro_compat);
}

// Reads of a source as a copy with its map gives them: the bytes, and which were never read.
std::vector<Partition> detect_with_unread(std::vector<uint8_t> bytes, std::vector<Extent> unread) {
  // Each unread extent is zeroed in the buffer so the bytes match what a copy holds there.
  // `const_cast` is needed because the source exposes its data only as a const view.
  auto image = std::make_shared<MemorySource>(std::move(bytes));
  for (const Extent& e : unread) std::fill_n(const_cast<uint8_t*>(image->data().data()) + e.offset, e.len, 0);
  MappedImageSource mapped(image, UnreadAreas(std::move(unread)));
  // Copy depth is what allows backups to be probed and the disk to be searched.
  return detect_partitions(mapped, DetectDepth::Copy).value();
}

TEST(ProbeVolumeKind, FirstSectorThenOwnSignatureThenBackups) {
  struct Case {
    const char* what;
    void (*make)(Image&);
    FsKind want;
  };
  // The probed volume starts at 1 MiB and runs 4 MiB, so its last sector is at kAt + 4 MiB − 512.
  constexpr size_t kAt = kMiB;
  const Case cases[] = {
      {"FAT32 boot sector zeroed, backup six sectors in",
       [](Image& im) { fat32_boot(im, kAt + 3072, 8192); }, FsKind::Fat32},
      {"exFAT boot sector zeroed, backup region twelve sectors in",
       [](Image& im) { exfat_boot(im, kAt + 6144, 8192); }, FsKind::ExFat},
      {"NTFS boot sector zeroed, backup in the volume's last sector",
       [](Image& im) { ntfs_boot(im, kAt + 4 * kMiB - 512, 8191); }, FsKind::Ntfs},
      {"a signature alone is no backup",
       [](Image& im) { im.fat32(kAt + 3072); im.ntfs(kAt + 4 * kMiB - 512); }, FsKind::Unknown},
      {"ext4 formatted over FAT32 keeps its own name",
       [](Image& im) { ext_super(im, kAt, 0x4, 0x2 | 0x40, 0x1); fat32_boot(im, kAt + 3072, 8192); }, FsKind::Ext4},
      {"nothing at all", [](Image&) {}, FsKind::Unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Image im(6 * kMiB);
    c.make(im);
    // Probed directly, each case must give its expected kind.
    EXPECT_EQ(probe_volume_kind(MemorySource(im.b), kAt, 4 * kMiB).value(), c.want);
    // An MBR entry of a copy is probed the same way; a disk being copied only by its first
    // sector, as few reads as may be.
    im.signature(0);
    // The same volume as MBR entry 0: start sector 2048, length 8192 sectors.
    im.mbr_entry(446, 0, 0x07, kAt / 512, 4 * kMiB / 512);
    EXPECT_EQ(detect_partitions(MemorySource(im.b), DetectDepth::Copy).value().at(0).fs_kind, c.want);
    // At the default depth, only the first sector of the volume is read. Every case therefore
    // gives Unknown, ext4 included, since its superblock sits at +1024.
    EXPECT_EQ(im.detect().at(0).fs_kind, FsKind::Unknown);
  }
}

TEST(ProbeForeignFs, SignaturesAndExtFeatures) {
  struct Case {
    const char* what;
    void (*make)(Image&);
    std::optional<ForeignVolume> want;
  };
  // ext volumes are 2048 blocks of 4 KiB, 8 MiB. With the 64-bit feature (0x80), a high word of 1
  // at 0x150 gives (2^32 + 2048) × 4096. Incompat 0x8 alone, or a nonzero group number at 90,
  // gives no volume.
  const Case cases[] = {
      {"ext2: no journal", [](Image& im) { ext_super(im, 0, 0, 0x2, 0x3); }, ForeignVolume{FsKind::Ext2, 8 * kMiB}},
      {"ext3: a journal", [](Image& im) { ext_super(im, 0, 0x4, 0x2 | 0x4, 0x3); },
       ForeignVolume{FsKind::Ext3, 8 * kMiB}},
      {"ext4: extents", [](Image& im) { ext_super(im, 0, 0x4, 0x2 | 0x40, 0x3); },
       ForeignVolume{FsKind::Ext4, 8 * kMiB}},
      {"ext4: huge files alone", [](Image& im) { ext_super(im, 0, 0x4, 0x2, 0x8); },
       ForeignVolume{FsKind::Ext4, 8 * kMiB}},
      {"ext4 with 64-bit block counts",
       [](Image& im) { ext_super(im, 0, 0x4, 0x2 | 0x80, 0); im.u32(1024 + 0x150, 1); },
       ForeignVolume{FsKind::Ext4, ((1ull << 32) + 2048) * 4096}},
      {"an external journal holds no files", [](Image& im) { ext_super(im, 0, 0, 0x8, 0); }, std::nullopt},
      {"a later group's superblock copy", [](Image& im) { ext_super(im, 0, 0, 0x2, 0); test::put16(im.b, 1024 + 90, 1); },
       std::nullopt},
      {"XFS", [](Image& im) { im.put(0, "XFSB"); im.b[6] = 0x10; im.b[15] = 0x40; im.b[102] = 0x02; },
       ForeignVolume{FsKind::Xfs, 64 * 4096}},
      {"HFS+", [](Image& im) { im.put(1024, "H+"); im.b[1027] = 4; im.b[1024 + 42] = 0x10; im.b[1024 + 47] = 9; },
       ForeignVolume{FsKind::HfsPlus, 9 * 4096}},
      {"HFSX", [](Image& im) { im.put(1024, "HX"); im.b[1027] = 5; im.b[1024 + 42] = 0x10; im.b[1024 + 47] = 9; },
       ForeignVolume{FsKind::HfsPlus, 9 * 4096}},
      {"HFS+ of a wrong version", [](Image& im) { im.put(1024, "H+"); im.b[1027] = 5; im.b[1024 + 42] = 0x10; im.b[1024 + 47] = 9; },
       std::nullopt},
      {"APFS", [](Image& im) { im.put(32, "NXSB"); im.u32(36, 4096); im.u64(40, 100); },
       ForeignVolume{FsKind::Apfs, 100 * 4096}},
      {"btrfs",
       [](Image& im) { im.put(kBtrfsSuperOffset + 64, "_BHRfS_M"); im.u64(kBtrfsSuperOffset + 48, kBtrfsSuperOffset);
                       // The btrfs superblock must record its own offset at +48. Total bytes at
                       // 0x70 give the size and the sector size sits at 0x90.
                       im.u64(kBtrfsSuperOffset + 0x70, 300 * kMiB); im.u32(kBtrfsSuperOffset + 0x90, 4096); },
       ForeignVolume{FsKind::Btrfs, 300 * kMiB}},
      {"a magic with no sane fields", [](Image& im) { im.put(0, "XFSB"); }, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The image is just long enough to hold a btrfs superblock at its fixed offset.
    Image im(kBtrfsSuperOffset + 4096);
    c.make(im);
    Bytes all(im.b);
    // The probe sees two windows: the volume's head and the btrfs superblock region.
    EXPECT_EQ(probe_foreign_fs(all.first(kForeignHeadBytes), all.subspan(kBtrfsSuperOffset, kBtrfsSuperBytes)), c.want);
  }
}

// Sector 0 unread, or holding neither a boot sector nor a table: the disk is searched, and the
// volumes are numbered in disk order.
TEST(DetectPartitions, LostTableIsSearchedAround) {
  // At 70 MiB, the volume lies past the first 64 MiB that the search scans sector by sector.
  const uint64_t far = 70 * kMiB;  // past the part looked at sector by sector
  struct Case {
    const char* what;
    uint64_t size;
    void (*make)(Image&);
    std::vector<Extent> unread;
    std::vector<Partition> want;
  };
  const Case cases[] = {
      {"sector 0 unread, FAT32 at 1 MiB", 8 * kMiB,
       [](Image& im) { fat32_volume(im, kMiB, 8192); }, {{0, 512}},
       {{kMiB, 8192 * 512, 1, FsKind::Fat32, PartitionScheme::Search}}},
      {"sector 0 zeroed, FAT32 at 1 MiB and exFAT after it", 8 * kMiB,
       [](Image& im) { fat32_volume(im, kMiB, 8192); exfat_volume(im, 5 * kMiB, 4096); }, {},
       {{kMiB, 8192 * 512, 1, FsKind::Fat32, PartitionScheme::Search},
        {5 * kMiB, 4096 * 512, 2, FsKind::ExFat, PartitionScheme::Search}}},
      {"FAT32 boot sector unread: found by its backup", 8 * kMiB,
       [](Image& im) { fat32_volume(im, kMiB + 63 * 512, 8192); }, {{0, 512}, {kMiB + 63 * 512, 512}},
       {{kMiB + 63 * 512, 8192 * 512, 1, FsKind::Fat32, PartitionScheme::Search}}},
      {"FAT32 boot sector zeroed but read: its backup counts where its FAT begins", 8 * kMiB,
       [](Image& im) { fat32_volume(im, kMiB, 8192); std::fill_n(&im.b[kMiB], 512, 0); }, {{0, 512}},
       {{kMiB, 8192 * 512, 1, FsKind::Fat32, PartitionScheme::Search}}},
      {"exFAT boot sector unread: found by its backup region", 8 * kMiB,
       [](Image& im) { exfat_volume(im, 2 * kMiB, 4096); }, {{0, 512}, {2 * kMiB, 512}},
       {{2 * kMiB, 4096 * 512, 1, FsKind::ExFat, PartitionScheme::Search}}},
      {"NTFS past 64 MiB, boot sector unread: found by its backup at its end", 76 * kMiB,
       [](Image& im) { fat32_volume(im, kMiB, 8192); ntfs_volume(im, far, 4096); }, {{0, 512}, {far, 512}},
       {{kMiB, 8192 * 512, 1, FsKind::Fat32, PartitionScheme::Search},
        {far, 4096 * 512, 2, FsKind::Ntfs, PartitionScheme::Search}}},
      {"NTFS ending the disk, sector 0 unread: a partition, not the whole source", 76 * kMiB,
       [](Image& im) { ntfs_volume(im, 73 * kMiB, 3 * kMiB / 512); }, {{0, 512}},
       {{73 * kMiB, 3 * kMiB, 1, FsKind::Ntfs, PartitionScheme::Search}}},
      {"ext4 past 64 MiB named, and the search goes on after it", 76 * kMiB,
       [](Image& im) { ext_super(im, 66 * kMiB, 0x4, 0x42, 0); exfat_volume(im, 75 * kMiB, 1024); }, {{0, 512}},
       {{66 * kMiB, 8 * kMiB, 1, FsKind::Ext4, PartitionScheme::Search},
        {75 * kMiB, 1024 * 512, 2, FsKind::ExFat, PartitionScheme::Search}}},
      {"past a stretch the copy never read", 76 * kMiB,
       [](Image& im) { exfat_volume(im, 72 * kMiB, 1024); }, {{0, 512}, {64 * kMiB, 8 * kMiB}},
       {{72 * kMiB, 1024 * 512, 1, FsKind::ExFat, PartitionScheme::Search}}},
      {"nothing anywhere", 76 * kMiB, [](Image&) {}, {{0, 512}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each image is sized per case. The NTFS cases put the volume's last sector, or the disk's
    // end, inside the 76 MiB image.
    Image im(c.size);
    c.make(im);
    EXPECT_EQ(detect_with_unread(im.b, c.unread), c.want);
  }
  // A disk being copied is never searched: the same bytes give no volume.
  Image im(8 * kMiB);
  // The same FAT32 volume the first case finds, but read at the default depth.
  fat32_volume(im, kMiB, 8192);
  EXPECT_TRUE(detect_partitions(MemorySource(im.b)).value().empty());
}

// A GPT whose primary the copy never read is read from its backup at the disk's end; a primary
// that was read is used as it stands.
TEST(DetectPartitions, UnreadPrimaryGptGivesWayToItsBackup) {
  constexpr uint64_t kSize = 4 * kMiB;
  // 4 MiB is 8192 sectors, so the backup header sits at LBA 8191.
  const uint64_t last = kSize / 512 - 1;
  Image im(kSize);
  im.signature(0);
  // The protective entry covers sectors 1 through 8191.
  im.mbr_entry(446, 0, 0xEE, 1, static_cast<uint32_t>(last));
  gpt_header(im, 2, 128, 128);
  // Entry index 1 in the primary, and again at +128 in the backup below, so both tables give
  // number 2.
  gpt_entry(im, 1, 2048, 4095);
  // The backup: header in the last sector, its entries in the 32 sectors before it.
  im.put(last * 512, "EFI PART");
  // The backup's entry array starts 32 sectors before its header, at LBA 8159.
  im.u64(last * 512 + 72, last - 32);
  im.u32(last * 512 + 80, 128);
  im.u32(last * 512 + 84, 128);
  size_t entry = (last - 32) * 512 + 128;
  im.b[entry] = 0xAF;
  im.u64(entry + 32, 2048);
  im.u64(entry + 40, 4095);
  // A FAT32 boot sector at the entry's start lets the volume be named FAT32.
  fat32_boot(im, 2048 * 512, 2048);
  const std::vector<Partition> want{{2048 * 512, 2048 * 512, 2, FsKind::Fat32, PartitionScheme::Gpt}};
  // Losing the header, the entries, or both along with sector 0, all still give the same table
  // through the backup.
  EXPECT_EQ(detect_with_unread(im.b, {{512, 512}}), want) << "header unread";
  EXPECT_EQ(detect_with_unread(im.b, {{1024, 32 * 512}}), want) << "entries unread";
  EXPECT_EQ(detect_with_unread(im.b, {{0, 34 * 512}}), want) << "protective MBR, header and entries unread";
  std::vector<uint8_t> backup_lost = im.b;
  std::fill_n(&backup_lost[last * 512], 512, 0);
  // With both tables unread, the search finds the FAT32 boot sector at sector 2048. It numbers
  // that volume 1 in disk order, not 2 as the table did.
  EXPECT_EQ(detect_with_unread(backup_lost, {{512, 33 * 512}, {last * 512, 512}}),
            (std::vector<Partition>{{2048 * 512, 2048 * 512, 1, FsKind::Fat32, PartitionScheme::Search}}))
      << "both lost: the volume is searched for";
}

}  // namespace
}  // namespace dm
