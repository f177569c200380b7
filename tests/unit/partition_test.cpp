#include <gtest/gtest.h>

#include <cstring>

#include "engine/partition.hpp"
#include "test_support.hpp"

namespace dm {
namespace {

struct Image {
  std::vector<uint8_t> b;
  explicit Image(size_t size) : b(size, 0) {}
  void put(size_t off, std::string_view s) { std::memcpy(&b[off], s.data(), s.size()); }
  void u32(size_t off, uint32_t v) { test::put32(b, off, v); }
  void u64(size_t off, uint64_t v) { test::put64(b, off, v); }
  void signature(size_t sector_off) { b[sector_off + 510] = 0x55, b[sector_off + 511] = 0xAA; }
  void mbr_entry(size_t table_off, int i, uint8_t type, uint32_t start, uint32_t count) {
    size_t at = table_off + 16 * i;
    b[at + 4] = type;
    u32(at + 8, start);
    u32(at + 12, count);
  }
  void ntfs(size_t off) { put(off + 3, "NTFS    "); }
  void fat32(size_t off) { put(off + 82, "FAT32"); }
  void exfat(size_t off) { put(off + 3, "EXFAT   "); }
  void fat16(size_t off) { put(off + 54, "FAT16"); }
  std::vector<Partition> detect() const { return detect_partitions(MemorySource(b)).value(); }
};

void gpt_header(Image& im, uint64_t array_lba, uint32_t count, uint32_t size) {
  im.put(512, "EFI PART");
  im.u64(512 + 72, array_lba);
  im.u32(512 + 80, count);
  im.u32(512 + 84, size);
}
void gpt_entry(Image& im, size_t index, uint64_t first, uint64_t last, uint32_t entry_size = 128) {
  size_t at = 1024 + index * entry_size;
  im.b[at] = 0xAF;  // non-zero type GUID
  im.u64(at + 32, first);
  im.u64(at + 40, last);
}

TEST(DetectPartitions, WholeSourceVolumes) {
  Image fat(1 << 20);
  fat.fat32(0);
  EXPECT_EQ(fat.detect(), (std::vector<Partition>{{0, 1 << 20, 1, FsKind::Fat32, PartitionScheme::Whole}}));

  Image ntfs_backup(1 << 20);  // sector 0 zeroed, NTFS backup boot sector at the end
  ntfs_backup.ntfs((1 << 20) - 512);
  EXPECT_EQ(ntfs_backup.detect(), (std::vector<Partition>{{0, 1 << 20, 1, FsKind::Ntfs, PartitionScheme::Whole}}));

  Image fat_backup(1 << 20);
  fat_backup.fat32(3072);
  EXPECT_EQ(fat_backup.detect()[0].fs_kind, FsKind::Fat32);

  Image exfat_backup(1 << 20);
  exfat_backup.exfat(6144);
  EXPECT_EQ(exfat_backup.detect()[0].fs_kind, FsKind::ExFat);

  Image fat16_at_backup(1 << 20);  // only exFAT and FAT32 count as backups there
  fat16_at_backup.fat16(3072);
  EXPECT_TRUE(fat16_at_backup.detect().empty());

  Image tiny(600);  // no room for a backup at the end
  EXPECT_TRUE(tiny.detect().empty());
}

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
  gpt_header(many, 2, 5000, 128);
  gpt_entry(many, 1023, 10, 20);
  gpt_entry(many, 1024, 30, 40);  // past the 1024-entry limit
  auto p = many.detect();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].number, 1024u);

  Image small_entries(1 << 20);
  gpt_header(small_entries, 2, 4, 64);
  gpt_entry(small_entries, 0, 10, 20, 64);
  EXPECT_TRUE(small_entries.detect().empty());

  Image bad(1 << 20);
  gpt_header(bad, 2, 4, 128);
  gpt_entry(bad, 0, 0, 20);                    // first LBA 0
  gpt_entry(bad, 1, 30, 20);                   // inverted
  gpt_entry(bad, 2, UINT64_MAX / 256, UINT64_MAX / 256);  // start overflows bytes
  gpt_entry(bad, 3, 1, UINT64_MAX);            // length overflows
  EXPECT_TRUE(bad.detect().empty());

  Image huge_array(1 << 20);
  gpt_header(huge_array, UINT64_MAX / 4, 4, 128);
  EXPECT_TRUE(huge_array.detect().empty());
}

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
  for (uint32_t i = 0; i < 200; ++i) {
    size_t e = (2048 + i) * 512;
    im.signature(e);
    im.mbr_entry(e + 446, 0, 0x07, 63, 10);
    im.mbr_entry(e + 446, 1, 0x05, i + 1, 10);
  }
  EXPECT_EQ(im.detect().size(), 128u);
}

TEST(DetectPartitions, GptForLargeSectorsIsSeenAsItsProtectiveMbr) {
  Image im(1 << 20);
  im.signature(0);
  im.mbr_entry(446, 0, 0xEE, 1, 255);
  im.put(4096, "EFI PART");
  auto p = im.detect();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0], (Partition{512, 255 * 512, 1, FsKind::Unknown, PartitionScheme::Mbr}));
}

TEST(ProbeFsKind, TestsRunInTableOrder) {
  std::vector<uint8_t> s(512, 0);
  std::memcpy(&s[54], "FAT", 3);
  EXPECT_EQ(probe_fs_kind(s), FsKind::Fat1216);
  std::memcpy(&s[82], "FAT32", 5);
  EXPECT_EQ(probe_fs_kind(s), FsKind::Fat32);
  std::memcpy(&s[3], "NTFS    ", 8);
  EXPECT_EQ(probe_fs_kind(s), FsKind::Ntfs);
  EXPECT_EQ(probe_fs_kind(Bytes(s).first(89)), FsKind::Unknown);
}

}  // namespace
}  // namespace dm
