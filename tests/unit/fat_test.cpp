#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/fat/boot_sector.hpp"
#include "engine/fat/cluster_chain.hpp"
#include "engine/fat/dir_entry.hpp"
#include "engine/fat/exfat_entry_set.hpp"
#include "engine/fat/fat_table.hpp"
#include "engine/fat/fat_time.hpp"
#include "engine/fat/fat_volume.hpp"
#include "engine/fat/fat_walk.hpp"
#include "engine/fat/short_name.hpp"
#include "test_support.hpp"

namespace dm::fat {
namespace {

using test::put16;
using test::put32;
using test::put64;

// A FAT boot sector: 512-byte sectors, 2 FATs, 32 reserved sectors; FAT32 layout when
// root_entries is 0 (no 16-bit FAT size), else the FAT12/16 layout.
std::vector<uint8_t> boot_sector(uint32_t clusters, uint32_t spc, uint32_t root_entries, uint32_t fat_sectors) {
  std::vector<uint8_t> s(512);
  s[0] = 0xEB;
  put16(s, 11, 512);
  s[13] = static_cast<uint8_t>(spc);
  put16(s, 14, 32);
  s[16] = 2;
  put16(s, 17, root_entries);
  uint32_t root_sectors = (root_entries * 32 + 511) / 512;
  uint32_t total = 32 + 2 * fat_sectors + root_sectors + clusters * spc;
  put32(s, 32, total);
  if (root_entries) {
    put16(s, 22, fat_sectors);
  } else {
    put32(s, 36, fat_sectors);
    put32(s, 44, 2);
  }
  s[510] = 0x55;
  s[511] = 0xAA;
  return s;
}

// A small FAT32 volume in memory, root folder in cluster 2.
struct TestFat {
  uint32_t clusters, spc;
  uint64_t cluster_size, fat_sectors, data_offset;
  std::vector<uint8_t> img;

  explicit TestFat(uint32_t clusters_ = 64, uint32_t spc_ = 1) : clusters(clusters_), spc(spc_) {
    cluster_size = uint64_t{spc} * 512;
    fat_sectors = ((clusters + 2) * 4 + 511) / 512;
    data_offset = (32 + 2 * fat_sectors) * 512;
    img = boot_sector(clusters, spc, 0, static_cast<uint32_t>(fat_sectors));
    img.resize(data_offset + clusters * cluster_size);
    set_fat(0, 0x0FFFFFF8);
    set_fat(1, 0x0FFFFFFF);
    set_fat(2, 0x0FFFFFFF);  // the root folder
  }
  void set_fat(uint32_t n, uint32_t v, bool both = true) {
    put32(img, 32 * 512 + n * 4, v);
    if (both) put32(img, (32 + fat_sectors) * 512 + n * 4, v);
  }
  void chain(std::vector<uint32_t> cs) {
    for (size_t i = 0; i < cs.size(); ++i) set_fat(cs[i], i + 1 < cs.size() ? cs[i + 1] : 0x0FFFFFFF);
  }
  size_t cluster_at(uint32_t c) const { return data_offset + (c - 2) * cluster_size; }
  void entry(uint32_t dir_cluster, size_t index, const std::vector<uint8_t>& e) {
    std::memcpy(&img[cluster_at(dir_cluster) + index * 32], e.data(), 32);
  }
  std::shared_ptr<const Source> source() const { return std::make_shared<MemorySource>(img); }
  WindowSource window() const { return WindowSource(source(), 0, img.size()); }
};

std::vector<uint8_t> short_entry(const std::string& name11, uint8_t attr, uint32_t cluster, uint32_t size) {
  std::vector<uint8_t> e(32);
  std::memcpy(e.data(), name11.data(), 11);
  e[11] = attr;
  put16(e, 20, cluster >> 16);
  put16(e, 26, cluster & 0xFFFF);
  put32(e, 28, size);
  put16(e, 24, (44 << 9) | (1 << 5) | 15);  // 2024-01-15
  put16(e, 22, (10 << 11) | (30 << 5));     // 10:30:00
  return e;
}

std::vector<uint8_t> lfn_part(uint8_t seq, uint8_t checksum, const std::u16string& units13) {
  std::vector<uint8_t> e(32);
  e[0] = seq;
  e[11] = 0x0F;
  e[13] = checksum;
  static const size_t offs[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
  for (size_t i = 0; i < 13; ++i) put16(e, offs[i], i < units13.size() ? units13[i] : (i == units13.size() ? 0 : 0xFFFF));
  return e;
}

uint8_t checksum_of(const std::string& name11) {
  return short_name_checksum(Bytes(reinterpret_cast<const uint8_t*>(name11.data()), 11));
}

void expect_same_listing(const VolumeListing& a, const VolumeListing& b) {
  ASSERT_EQ(a.entries.size(), b.entries.size());
  for (size_t i = 0; i < a.entries.size(); ++i) {
    const ListingEntry &x = a.entries[i], &y = b.entries[i];
    EXPECT_EQ(x.path(), y.path()) << i;
    EXPECT_EQ(x.data(), y.data()) << i;
    EXPECT_EQ(std::tie(x.id, x.size, x.mtime), std::tie(y.id, y.size, y.mtime)) << i;
  }
  EXPECT_EQ(a.folders, b.folders);
  EXPECT_EQ(std::tie(a.total_bytes, a.incomplete, a.orphans), std::tie(b.total_bytes, b.incomplete, b.orphans));
}

// Every walk is made on the calling thread alone and with worker threads decoding the folders
// read ahead, which must agree.
VolumeListing list(const TestFat& t) {
  auto v = open_fat_volume(t.window());
  EXPECT_TRUE(v.has_value());
  CatalogueOptions o{"ORPHANS", "DELETED", std::nullopt, true};
  auto l = build_fat_listing(v->volume, o, 0);
  EXPECT_TRUE(l.has_value());
  for (unsigned workers : {1u, 3u}) {
    auto threaded = build_fat_listing(v->volume, o, workers);
    EXPECT_TRUE(threaded.has_value());
    if (l && threaded) expect_same_listing(*l, *threaded);
  }
  return l ? std::move(*l) : VolumeListing{};
}

std::vector<std::string> paths(const VolumeListing& l) {
  std::vector<std::string> out;
  for (const auto& e : l.entries) {
    std::string p;
    for (std::string_view c : e.path()) {
      if (!p.empty()) p += '/';
      p += c;
    }
    out.push_back(p);
  }
  return out;
}

TEST(FatBoot, ClusterCountDecidesTheKind) {
  struct Case {
    uint32_t clusters, root_entries;
    FatKind kind;
  } cases[] = {
      {4084, 512, FatKind::Fat12},
      {4085, 512, FatKind::Fat16},
      {65524, 512, FatKind::Fat16},
      {65525, 0, FatKind::Fat32},
      {65525, 512, FatKind::Invalid},  // a FAT32 count with a fixed root region
      {1000, 0, FatKind::Fat32},       // mkfs.fat's small FAT32: the layout decides
  };
  for (const auto& c : cases) {
    auto s = boot_sector(c.clusters, 1, c.root_entries, 300);
    FatGeometry g = parse_fat_boot(s);
    EXPECT_EQ(g.kind, c.kind) << c.clusters << " clusters, " << c.root_entries << " root entries";
    if (g.kind != FatKind::Invalid) {
      EXPECT_EQ(g.cluster_count, c.clusters);
    }
  }
}

TEST(FatBoot, RefusesBadFields) {
  auto good = boot_sector(5000, 4, 512, 20);
  ASSERT_EQ(parse_fat_boot(good).kind, FatKind::Fat16);
  auto bad = [&](size_t off, uint8_t v) {
    auto s = good;
    s[off] = v;
    return parse_fat_boot(s).kind;
  };
  EXPECT_EQ(bad(12, 0), FatKind::Invalid);   // 0 bytes per sector
  EXPECT_EQ(bad(12, 0x20), FatKind::Invalid);  // 8192 bytes per sector
  EXPECT_EQ(bad(13, 3), FatKind::Invalid);   // sectors per cluster not a power of two
  EXPECT_EQ(bad(16, 0), FatKind::Invalid);   // no FAT
  EXPECT_EQ(bad(16, 5), FatKind::Invalid);
  EXPECT_EQ(parse_fat_boot(std::vector<uint8_t>(511, 0)).kind, FatKind::Invalid);
  EXPECT_EQ(parse_fat_boot(std::vector<uint8_t>(512, 0)).kind, FatKind::Invalid);
}

TEST(FatBoot, ExFatGeometryAndLimits) {
  std::vector<uint8_t> s(512);
  std::memcpy(&s[3], "EXFAT   ", 8);
  put32(s, 80, 2048);
  put32(s, 84, 64);
  put32(s, 88, 4096);
  put32(s, 92, 0xFFFFFFF5);
  put32(s, 96, 4);
  s[108] = 9;
  s[109] = 3;
  s[110] = 1;
  FatGeometry g = parse_fat_boot(s);
  EXPECT_EQ(g.kind, FatKind::ExFat);
  EXPECT_EQ(g.cluster_size, 4096u);
  EXPECT_EQ(g.fat_offset, 2048u * 512);
  EXPECT_EQ(g.data_offset, 4096u * 512);
  EXPECT_EQ(g.root_cluster, 4u);
  auto with = [&](size_t off, uint32_t v, bool wide) {
    auto t = s;
    if (wide)
      put32(t, off, v);
    else
      t[off] = static_cast<uint8_t>(v);
    return parse_fat_boot(t).kind;
  };
  EXPECT_EQ(with(92, 0xFFFFFFF6, true), FatKind::Invalid);
  EXPECT_EQ(with(92, 0, true), FatKind::Invalid);
  EXPECT_EQ(with(108, 13, false), FatKind::Invalid);
  EXPECT_EQ(with(109, 17, false), FatKind::Invalid);  // 9 + 17 = 26
  EXPECT_EQ(with(110, 3, false), FatKind::Invalid);
}

TEST(FatTable, EntriesOfEachWidth) {
  std::vector<uint8_t> fat12 = {0xF8, 0xFF, 0xFF, 0x03, 0x40, 0x00};
  EXPECT_EQ(fat_table_entry(FatKind::Fat12, fat12, 2), 3u);
  EXPECT_EQ(fat_table_entry(FatKind::Fat12, fat12, 3), 4u);
  EXPECT_EQ(fat_table_entry(FatKind::Fat12, fat12, 4), 0u);  // one byte left there
  std::vector<uint8_t> fat32 = {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(fat_table_entry(FatKind::Fat32, fat32, 2), 0x0FFFFFFFu);
  EXPECT_EQ(fat_table_entry(FatKind::ExFat, fat32, 2), 0xFFFFFFFFu);
  EXPECT_EQ(fat_table_entry(FatKind::ExFat, fat32, 3), 0u);
  EXPECT_EQ(fat_table_entry(FatKind::Fat16, fat32, 5), 0xFFFFu);
  EXPECT_EQ(fat_table_entry(FatKind::Fat16, fat32, UINT64_MAX), 0u);
  EXPECT_EQ(fat_entries_in(FatKind::Fat12, 6), 4u);
  EXPECT_EQ(fat_entries_in(FatKind::Fat12, 5), 3u);
}

TEST(FatVolumeOpen, ZeroedBootSectorFallsBackOnTheBackup) {
  TestFat t;
  std::memcpy(&t.img[6144], t.img.data(), 512);
  std::fill(t.img.begin(), t.img.begin() + 512, 0);
  auto v = open_fat_volume(t.window());
  ASSERT_TRUE(v);
  EXPECT_EQ(v->fallbacks, std::vector<Fallback>{Fallback::BackupBootSector});
  std::fill(t.img.begin() + 6144, t.img.begin() + 6144 + 512, 0);
  EXPECT_FALSE(open_fat_volume(t.window()));
}

TEST(FatVolumeOpen, ZeroedFirstFatEntriesComeFromTheSecond) {
  TestFat t;
  t.entry(2, 0, short_entry("FILE    BIN", 0x20, 5, 1200));
  t.chain({5, 9, 6});
  for (uint32_t c : {5u, 9u}) t.set_fat(c, 0, false);
  std::memset(&t.img[t.cluster_at(5)], 'a', 512);
  std::memset(&t.img[t.cluster_at(9)], 'b', 512);
  std::memset(&t.img[t.cluster_at(6)], 'c', 512);
  auto v = open_fat_volume(t.window());
  ASSERT_TRUE(v);
  EXPECT_EQ(v->fallbacks, std::vector<Fallback>{Fallback::SecondFat});
  auto l = build_fat_listing(v->volume, {"O", "D", std::nullopt, true});
  ASSERT_TRUE(l && l->entries.size() == 1);
  EXPECT_EQ(std::get<ExtentsData>(l->entries[0].data()).extents,
            (std::vector<Extent>{{t.cluster_at(5), 512}, {t.cluster_at(9), 512}, {t.cluster_at(6), 176}}));
  EXPECT_EQ(l->incomplete, 0u);
}

TEST(FatVolumeOpen, AHugeClusterCountDecodesOnlyTheFatBytesThatExist) {
  std::vector<uint8_t> s(512);
  std::memcpy(&s[3], "EXFAT   ", 8);
  put32(s, 80, 1);
  put32(s, 84, 0x00FFFFFF);  // a FAT of 8 GiB claimed
  put32(s, 88, 64);
  put32(s, 92, 0xFFFFFFF5);
  put32(s, 96, 2);
  s[108] = 9;
  s[110] = 1;
  s.resize(64 * 1024);
  auto v = open_fat_volume(test::window_of(s));
  ASSERT_TRUE(v);
  EXPECT_EQ(v->volume.fat().size(), (64u * 1024 - 512) / 4);
}

TEST(FatChain, ChainEndingEarlyIsIncompleteAndReadsAsZerosPastIt) {
  TestFat t(64, 8);  // 4 KiB clusters
  t.entry(2, 0, short_entry("SHORT   BIN", 0x20, 3, 10000));
  t.chain({3, 4});
  std::memset(&t.img[t.cluster_at(3)], 'x', 8192);
  auto v = open_fat_volume(t.window());
  ASSERT_TRUE(v);
  auto l = build_fat_listing(v->volume, {"O", "D", std::nullopt, true});
  ASSERT_TRUE(l && l->entries.size() == 1);
  EXPECT_EQ(l->incomplete, 1u);
  const ExtentsData data = std::get<ExtentsData>(l->entries[0].data());
  EXPECT_EQ(data.extents, (std::vector<Extent>{{t.cluster_at(3), 8192}}));
  test::CollectSink sink;
  ASSERT_TRUE(v->volume.read_entry_data(l->entries[0].data(), sink));
  const std::vector<uint8_t>& got = sink.bytes;
  ASSERT_EQ(got.size(), 10000u);
  EXPECT_EQ(std::count(got.begin(), got.begin() + 8192, 'x'), 8192);
  EXPECT_EQ(std::count(got.begin() + 8192, got.end(), 0), 1808);
}

TEST(FatChain, LoopsAndHugeSizesEndAtTheVolumesClusters) {
  TestFat t(1000);
  auto v = open_fat_volume(t.window());
  ASSERT_TRUE(v);
  t.chain({10, 11, 20});
  t.set_fat(20, 11);  // 10 → 11 → 20 → 11 → ...
  v = open_fat_volume(t.window());
  auto start = std::chrono::steady_clock::now();
  auto c = fat_chain_extents(v->volume.geometry(), v->volume.fat(), 10, UINT64_MAX, ChainMode::ByFat);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_FALSE(c.complete);
  EXPECT_EQ(c.extents, (std::vector<Extent>{{t.cluster_at(10), 1024}, {t.cluster_at(20), 512}}));
  // Sized to stop right where the loop comes back: the repeated cluster is never delivered.
  auto exact = fat_chain_extents(v->volume.geometry(), v->volume.fat(), 10, 4 * 512, ChainMode::ByFat);
  EXPECT_EQ(exact.extents, (std::vector<Extent>{{t.cluster_at(10), 1024}, {t.cluster_at(20), 512}}));
  EXPECT_FALSE(exact.complete);
  auto sound = fat_chain_extents(v->volume.geometry(), v->volume.fat(), 10, 3 * 512, ChainMode::ByFat);
  EXPECT_TRUE(sound.complete);
  auto self = fat_chain_extents(v->volume.geometry(), v->volume.fat(), 20, UINT64_MAX, ChainMode::ByFat);
  EXPECT_EQ(self.extents, (std::vector<Extent>{{t.cluster_at(20), 512}, {t.cluster_at(11), 512}}));
  auto contiguous = fat_chain_extents(v->volume.geometry(), v->volume.fat(), 2, UINT64_MAX, ChainMode::Contiguous);
  EXPECT_EQ(contiguous.extents, (std::vector<Extent>{{t.cluster_at(2), 1000 * 512}}));
  auto none = fat_chain_extents(v->volume.geometry(), v->volume.fat(), 1002, 100, ChainMode::ByFat);
  EXPECT_TRUE(none.extents.empty());
  EXPECT_FALSE(none.complete);
  EXPECT_TRUE(fat_chain_extents(v->volume.geometry(), v->volume.fat(), 0, 0, ChainMode::ByFat).complete);
}

TEST(FatChain, DeletedFilesRunOverFreeClustersOnly) {
  TestFat t;
  t.set_fat(7, 0x0FFFFFFF);  // in use again
  auto v = open_fat_volume(t.window());
  auto c = fat_chain_extents(v->volume.geometry(), v->volume.fat(), 4, 5 * 512, ChainMode::ContiguousFree);
  EXPECT_EQ(c.extents, (std::vector<Extent>{{t.cluster_at(4), 3 * 512}}));
  EXPECT_FALSE(c.complete);
}

TEST(FatDir, NamesOfLiveAndDeletedEntries) {
  const std::string sfn = "LONGNA~1TXT";
  uint8_t sum = checksum_of(sfn);
  std::vector<uint8_t> dir;
  auto add = [&](std::vector<uint8_t> e) { dir.insert(dir.end(), e.begin(), e.end()); };
  // "Long name file.txt": 18 units in two parts, the last part first on disk.
  add(lfn_part(0x42, sum, u"e.txt"));
  add(lfn_part(0x01, sum, u"Long name fil"));
  add(short_entry(sfn, 0x20, 3, 10));
  // The same, deleted: every first byte lost.
  auto p1 = lfn_part(0x42, sum, u"e.txt"), p2 = lfn_part(0x01, sum, u"Long name fil");
  auto s = short_entry(sfn, 0x20, 3, 10);
  p1[0] = p2[0] = s[0] = 0xE5;
  add(p1);
  add(p2);
  add(s);
  // Deleted without long name; 0x05 standing for 0xE5; lower-case flags; a volume label; "."
  auto gone = short_entry("GONE    TXT", 0x20, 0, 0);
  gone[0] = 0xE5;
  add(gone);
  add(short_entry("\x05" "ABC    TXT", 0x20, 0, 0));
  auto lower = short_entry("README  MD ", 0x20, 0, 0);
  lower[12] = 0x18;
  add(lower);
  add(short_entry("LABEL      ", 0x08, 0, 0));
  add(short_entry(".          ", 0x10, 2, 0));
  // Parts whose checksum disagrees give the 8.3 name; a long name starting 0xFFFF drops it.
  add(lfn_part(0x41, static_cast<uint8_t>(checksum_of("WRONG   TXT") + 1), u"wrong.txt"));
  add(short_entry("WRONG   TXT", 0x20, 0, 0));
  add(lfn_part(0x41, checksum_of("EMPTY   TXT"), u""));
  {
    auto& last = dir;
    put16(last, last.size() - 32 + 1, 0xFFFF);
  }
  add(short_entry("EMPTY   TXT", 0x20, 0, 0));
  // A long name that fills its part to the last unit, with no end mark; one leaving ASCII.
  add(lfn_part(0x41, checksum_of("EXACTL~1TXT"), u"Exactly13.txt"));
  add(short_entry("EXACTL~1TXT", 0x20, 0, 0));
  add(lfn_part(0x41, checksum_of("2026_~1JPG "), u"2026 фото.jpg"));
  add(short_entry("2026_~1JPG ", 0x20, 0, 0));
  // A run of parts longer than any name Windows writes is still read whole.
  std::u16string run;
  for (size_t i = 0; i < 21 * 13; ++i) run += static_cast<char16_t>(u'a' + i % 26);
  for (size_t p = 21; p >= 1; --p)
    add(lfn_part(static_cast<uint8_t>(p | (p == 21 ? 0x40 : 0)), checksum_of("RUNOF~1    "), run.substr((p - 1) * 13, 13)));
  add(short_entry("RUNOF~1    ", 0x20, 0, 0));
  add(short_entry("SUBDIR     ", 0x10, 7, 0));
  dir.resize(dir.size() + 32);  // end of directory
  add(short_entry("AFTER   END", 0x20, 0, 0));
  auto entries = parse_fat_dir(dir);
  std::vector<std::string> names;
  for (auto& e : entries) names.push_back(e.name + (e.deleted ? "*" : "") + (e.is_dir ? "/" : ""));
  EXPECT_EQ(names, (std::vector<std::string>{"Long name file.txt", "Long name file.txt*", "_ONE.TXT*", "_ABC.TXT",
                                             "readme.md", "WRONG.TXT", "Exactly13.txt",
                                             "2026 фото.jpg", std::string(run.begin(), run.end()), "SUBDIR/"}));
  EXPECT_EQ(entries[0].size, 10u);
  EXPECT_EQ(entries[0].first_cluster, 3u);
  EXPECT_EQ(entries[0].mtime, fat_time_to_filetime((44 << 9) | (1 << 5) | 15, (10 << 11) | (30 << 5), 0));
}

TEST(FatDir, UnpairedSurrogatesBecomeReplacementCharacters) {
  const std::string sfn = "X       TXT";
  std::vector<uint8_t> dir = lfn_part(0x41, checksum_of(sfn), std::u16string{u'a', char16_t(0xD800), u'b'});
  auto s = short_entry(sfn, 0x20, 0, 0);
  dir.insert(dir.end(), s.begin(), s.end());
  auto entries = parse_fat_dir(dir);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "a\xEF\xBF\xBD" "b");
}

// A folder of five files, each a long name in two parts and its 8.3 entry (entries 3k .. 3k+2),
// read with unread ranges or past a zeroed entry. Each case: what was done to it, the ranges the
// copy never read, whether to read past the end entry, and the names listed.
TEST(FatDir, UnreadRangesAndEntriesPastAZeroedOne) {
  std::vector<uint8_t> dir;
  auto add = [&](std::vector<uint8_t> e) { dir.insert(dir.end(), e.begin(), e.end()); };
  for (int n = 0; n < 5; ++n) {
    const std::string sfn = "PHOTO~" + std::to_string(n + 1) + " JPG";
    add(lfn_part(0x42, checksum_of(sfn), u"o.jpg"));
    add(lfn_part(0x01, checksum_of(sfn), u"Holiday phot" + std::u16string(1, char16_t(u'0' + n))));
    add(short_entry(sfn, 0x20, 3 + n, 10));
  }
  std::vector<uint8_t> zeroed = dir;  // the second file's three entries zeroed on the disk
  std::fill(zeroed.begin() + 96, zeroed.begin() + 192, 0);
  std::vector<uint8_t> garbage = zeroed;  // after the zeros, a file's entries turned to noise
  for (size_t i = 192; i < 288; ++i) garbage[i] = static_cast<uint8_t>(i * 37 + 1);
  std::vector<uint8_t> only_end = dir;  // a folder that simply ends after its third file
  std::fill(only_end.begin() + 288, only_end.end(), 0);
  const std::vector<std::string> all = {"Holiday phot0o.jpg", "Holiday phot1o.jpg", "Holiday phot2o.jpg",
                                        "Holiday phot3o.jpg", "Holiday phot4o.jpg"};
  struct Case {
    const char* name;
    const std::vector<uint8_t>* bytes;
    std::vector<Extent> unread;
    bool past_end;
    std::vector<std::string> names;
    bool ended;
  };
  const Case cases[] = {
      {"whole", &dir, {}, true, all, false},
      {"a hole over the second file", &dir, {{96, 96}}, false, {all[0], all[2], all[3], all[4]}, false},
      {"zeros in a hole end nothing", &zeroed, {{96, 96}}, false, {all[0], all[2], all[3], all[4]}, false},
      {"a hole over a name's first part: its 8.3 name", &dir, {{96, 32}}, false, {all[0], "PHOTO~2.JPG", all[2], all[3], all[4]}, false},
      {"a hole over a name's last part: its 8.3 name", &dir, {{128, 32}}, false, {all[0], "PHOTO~2.JPG", all[2], all[3], all[4]}, false},
      {"a hole over an 8.3 entry: the file is lost", &dir, {{160, 32}}, false, {all[0], all[2], all[3], all[4]}, false},
      {"a zeroed file, no map: the end as before", &zeroed, {}, false, {all[0]}, true},
      {"a zeroed file, read past it", &zeroed, {}, true, {all[0], all[2], all[3], all[4]}, true},
      {"noise past the zeros is no file", &garbage, {}, true, {all[0], all[3], all[4]}, true},
      {"a folder that simply ends", &only_end, {}, true, {all[0], all[1], all[2]}, true},
  };
  for (const Case& c : cases) {
    const DirScan scan{.unread = c.unread, .past_end = c.past_end, .ended_before = false, .cluster_count = 100, .max_size = 1000};
    const DirEntries got = parse_fat_dir(*c.bytes, scan);
    std::vector<std::string> names;
    for (const FatEntry& e : got.entries) names.push_back(e.name);
    EXPECT_EQ(names, c.names) << c.name;
    EXPECT_EQ(got.ended, c.ended) << c.name;
  }
  // Past the end, an entry must be sound in every field: a first cluster outside the volume, a
  // size larger than it, a lower-case 8.3 name or a month 13 is no file.
  std::vector<uint8_t> tail(32);
  auto bad = [&](std::vector<uint8_t> e) {
    std::vector<uint8_t> d = tail;
    d.insert(d.end(), e.begin(), e.end());
    return d;
  };
  auto month13 = short_entry("PHOTO   JPG", 0x20, 3, 10);
  put16(month13, 24, (44 << 9) | (13 << 5) | 1);
  const DirScan past{.unread = {}, .past_end = true, .ended_before = false, .cluster_count = 100, .max_size = 1000};
  for (const auto& d : {bad(short_entry("PHOTO   JPG", 0x20, 200, 10)), bad(short_entry("PHOTO   JPG", 0x20, 3, 5000)),
                        bad(short_entry("photo   jpg", 0x20, 3, 10)), bad(month13), bad(short_entry("PHOTO   JPG", 0x20, 0, 10))})
    EXPECT_TRUE(parse_fat_dir(d, past).entries.empty());
  EXPECT_EQ(parse_fat_dir(bad(short_entry("PHOTO   JPG", 0x20, 3, 10)), past).entries.size(), 1u);
}

std::vector<uint8_t> exfat_set(uint8_t file_type, const std::u16string& name, uint16_t attr, uint32_t cluster,
                               uint64_t size, uint64_t valid, uint8_t flags) {
  size_t name_entries = (name.size() + 14) / 15;
  std::vector<uint8_t> b(32 * (2 + name_entries));
  b[0] = file_type;
  b[1] = static_cast<uint8_t>(1 + name_entries);
  put16(b, 4, attr);
  put32(b, 12, (uint32_t{(44 << 9) | (2 << 5) | 31} << 16) | ((10 << 11) | (30 << 5)));
  b[21] = 250;
  uint8_t in_use = file_type & 0x80;
  b[32] = 0x40 | in_use;
  b[33] = flags;
  b[35] = static_cast<uint8_t>(name.size());
  put64(b, 40, valid);
  put32(b, 52, cluster);
  put64(b, 56, size);
  for (size_t i = 0; i < name_entries; ++i) {
    b[64 + 32 * i] = 0x41 | in_use;
    for (size_t u = 0; u < 15 && i * 15 + u < name.size(); ++u) put16(b, 64 + 32 * i + 2 + 2 * u, name[i * 15 + u]);
  }
  return b;
}

TEST(ExFatDir, EntrySets) {
  std::vector<uint8_t> dir;
  auto add = [&](std::vector<uint8_t> e) { dir.insert(dir.end(), e.begin(), e.end()); };
  add(exfat_set(0x85, u"A name longer than fifteen units.txt", 0x20, 5, 100, 100, 0x03));
  add(exfat_set(0x05, u"gone.bin", 0x20, 9, 1 << 20, 0, 0x01));
  add(exfat_set(0x85, u"folder", 0x10, 12, 4096, 4096, 0x01));
  add(exfat_set(0x85, u"naïve café.txt", 0x20, 20, 1, 1, 0x01));
  auto mixed = exfat_set(0x85, u"mixed", 0x20, 5, 1, 1, 0);
  mixed[64] = 0x41;  // a name entry not in use in a live set: not a set
  add(mixed);
  add(exfat_set(0x85, u"", 0x20, 5, 1, 1, 0));  // empty name: dropped
  auto entries = parse_exfat_dir(dir);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].name, "A name longer than fifteen units.txt");
  EXPECT_TRUE(entries[0].no_fat_chain);
  EXPECT_EQ(entries[0].mtime, fat_time_to_filetime((44 << 9) | (2 << 5) | 31, (10 << 11) | (30 << 5), 199));
  EXPECT_TRUE(entries[1].deleted);
  EXPECT_EQ(entries[1].valid_size, 0u);
  EXPECT_EQ(entries[1].size, 1u << 20);
  EXPECT_TRUE(entries[2].is_dir);
  EXPECT_EQ(entries[3].name, "naïve café.txt");
}

// A folder read in pieces gives what it gives read whole, wherever the pieces end: inside a
// set, at its end, or one entry before it.
TEST(ExFatDir, PiecesGiveWhatTheWholeFolderGives) {
  std::vector<uint8_t> dir;
  auto add = [&](std::vector<uint8_t> e) { dir.insert(dir.end(), e.begin(), e.end()); };
  for (int n = 0; n < 12; ++n) {
    add(exfat_set(n % 3 ? 0x85 : 0x05, u"file number " + std::u16string(n, u'x') + u".jpg", 0x20, 3 + n, 10, 10, 1));
    dir.insert(dir.end(), 32, 0x41);  // a stray name entry: passed over
  }
  auto broken = exfat_set(0x85, u"broken", 0x20, 5, 1, 1, 0);
  broken[1] = 9;  // claims more secondaries than the folder has: passed over one entry at a time
  add(broken);
  const std::vector<FatEntry> whole = parse_exfat_dir(dir);
  ASSERT_EQ(whole.size(), 12u);
  for (size_t piece : {32u, 64u, 96u, 160u, 224u, 4096u}) {
    std::vector<FatEntry> got;
    std::vector<uint8_t> buf;
    size_t pos = 0;
    bool ended = false;
    while (!ended && pos < dir.size()) {
      const size_t n = std::min(piece, dir.size() - pos);
      buf.insert(buf.end(), dir.begin() + pos, dir.begin() + pos + n);
      pos += n;
      ExFatDirPiece p = parse_exfat_dir_piece(buf, pos == dir.size());
      got.insert(got.end(), p.entries.begin(), p.entries.end());
      ended = p.ended;
      ASSERT_LE(p.consumed, buf.size());
      buf.erase(buf.begin(), buf.begin() + p.consumed);
    }
    EXPECT_EQ(got, whole) << piece;
    EXPECT_TRUE(buf.empty()) << piece;
  }
  // An entry of type 0 ends the folder, whatever follows it.
  std::vector<uint8_t> ended(dir.begin(), dir.begin() + 160);  // the first set and its stray entry
  ended.resize(ended.size() + 32, 0);
  ended.insert(ended.end(), dir.begin() + 160, dir.end());
  const ExFatDirPiece p = parse_exfat_dir_piece(ended, false);
  EXPECT_TRUE(p.ended);
  EXPECT_EQ(p.entries.size(), 1u);
}

// Sets cut by an unread range are dropped, and the next whole set is taken; past a zeroed
// entry only sets whose checksum holds are.
TEST(ExFatDir, UnreadRangesAndSetsPastAZeroedEntry) {
  std::vector<uint8_t> dir;
  std::vector<size_t> starts;
  for (int n = 0; n < 4; ++n) {
    auto set = exfat_set(0x85, u"photo number " + std::u16string(1, char16_t(u'0' + n)) + u".jpg", 0x20, 3 + n, 10, 10, 1);
    put16(set, 2, exfat_set_checksum(set));
    starts.push_back(dir.size());
    dir.insert(dir.end(), set.begin(), set.end());
  }
  const size_t set_len = starts[1];
  std::vector<uint8_t> zeroed = dir;
  std::fill(zeroed.begin() + starts[1], zeroed.begin() + starts[1] + 32, 0);  // the second file entry
  std::vector<uint8_t> bad_sum = zeroed;
  bad_sum[starts[2] + 2] ^= 1;  // the third set's checksum, past the zero
  auto names = [](const std::vector<FatEntry>& es) {
    std::vector<std::string> out;
    for (const FatEntry& e : es) out.push_back(e.name);
    return out;
  };
  const std::vector<std::string> all = {"photo number 0.jpg", "photo number 1.jpg", "photo number 2.jpg", "photo number 3.jpg"};
  struct Case {
    const char* name;
    const std::vector<uint8_t>* bytes;
    std::vector<Extent> unread;
    bool past_end;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"a hole over the second set's name", &dir, {{starts[1] + 64, 32}}, false, {all[0], all[2], all[3]}},
      {"a hole over two sets' border", &dir, {{starts[2] - 32, 64}}, false, {all[0], all[3]}},
      {"a hole over the whole of a set", &dir, {{starts[1], set_len}}, false, {all[0], all[2], all[3]}},
      {"a zeroed file entry, no map: the end as before", &zeroed, {}, false, {all[0]}},
      {"a zeroed file entry, read past it", &zeroed, {}, true, {all[0], all[2], all[3]}},
      {"a wrong checksum past the zero", &bad_sum, {}, true, {all[0], all[3]}},
  };
  for (const Case& c : cases) {
    const DirScan scan{.unread = c.unread, .past_end = c.past_end, .ended_before = false, .cluster_count = 100, .max_size = 1000};
    EXPECT_EQ(names(parse_exfat_dir_piece(*c.bytes, true, scan).entries), c.names) << c.name;
  }
}

TEST(FatTime, RangesAndRollOver) {
  EXPECT_EQ(fat_time_to_filetime(0, 0, 0), 0u);
  EXPECT_EQ(fat_time_to_filetime((44 << 9) | (13 << 5) | 1, 0, 0), 0u);      // month 13
  EXPECT_EQ(fat_time_to_filetime((44 << 9) | (1 << 5) | 1, 24 << 11, 0), 0u);  // hour 24
  EXPECT_EQ(fat_time_to_filetime((44 << 9) | (1 << 5) | 1, 30, 0), 0u);        // 60 seconds
  // 2024-02-31 is 2024-03-02.
  EXPECT_EQ(fat_time_to_filetime((44 << 9) | (2 << 5) | 31, 0, 0), fat_time_to_filetime((44 << 9) | (3 << 5) | 2, 0, 0));
  // 1980-01-01 00:00:00 UTC.
  EXPECT_EQ(fat_time_to_filetime((0 << 9) | (1 << 5) | 1, 0, 0), 119600064000000000u);
  EXPECT_EQ(fat_time_to_filetime((0 << 9) | (1 << 5) | 1, 0, 250) - 119600064000000000u, 199u * 100000);
}

// exFAT: 512-byte sectors and clusters, FAT at sector 8, heap at sector 16, 64 clusters, the
// root in cluster 2 (its FAT entry the end of the chain). Entry sets go at byte 16 * 512.
std::vector<uint8_t> small_exfat() {
  std::vector<uint8_t> img(16 * 512 + 64 * 512);
  std::memcpy(&img[3], "EXFAT   ", 8);
  put32(img, 80, 8);
  put32(img, 84, 1);
  put32(img, 88, 16);
  put32(img, 92, 64);
  put32(img, 96, 2);
  img[108] = 9;
  img[110] = 1;
  put32(img, 8 * 512 + 8, 0xFFFFFFFF);
  return img;
}

TEST(FatWalk, ExFatFileWithNoValidDataReadsAsZeros) {
  std::vector<uint8_t> img = small_exfat();
  auto set = exfat_set(0x85, u"sparse.bin", 0x20, 3, 30000, 0, 0x03);
  std::memcpy(&img[16 * 512], set.data(), set.size());
  auto v = open_fat_volume(test::window_of(img));
  ASSERT_TRUE(v);
  auto l = build_fat_listing(v->volume, {"O", "D", std::nullopt, true});
  ASSERT_TRUE(l && l->entries.size() == 1);
  EXPECT_EQ(l->incomplete, 0u);
  const ExtentsData data = std::get<ExtentsData>(l->entries[0].data());
  EXPECT_TRUE(data.extents.empty());
  EXPECT_EQ(data.len, 30000u);
}

TEST(FatWalk, LiveFoldersAreWalkedBeforeDeletedOnes) {
  // A deleted folder (cluster 5) whose cluster now holds the live folder "NEW": its files
  // stay live, and the deleted folder is not walked again.
  TestFat t;
  t.entry(2, 0, short_entry("NEW        ", 0x10, 5, 0));
  auto old = short_entry("OLD        ", 0x10, 5, 0);
  old[0] = 0xE5;
  t.entry(2, 1, old);
  t.set_fat(5, 0x0FFFFFFF);
  t.entry(5, 0, short_entry(".          ", 0x10, 5, 0));
  t.entry(5, 1, short_entry("..         ", 0x10, 0, 0));
  t.entry(5, 2, short_entry("KEEP    TXT", 0x20, 6, 3));
  t.set_fat(6, 0x0FFFFFFF);
  auto l = list(t);
  EXPECT_EQ(paths(l), (std::vector<std::string>{"NEW/KEEP.TXT"}));
  ASSERT_EQ(l.folders.size(), 2u);
  EXPECT_EQ(l.folders[0], (Path{"DELETED", "_LD"}));
  EXPECT_EQ(l.folders[1], (Path{"NEW"}));
}

TEST(FatWalk, DeletedFolderContentsAndSelfLoops) {
  TestFat t;
  auto old = short_entry("OLD        ", 0x10, 8, 0);
  old[0] = 0xE5;
  t.entry(2, 0, old);
  t.entry(8, 0, short_entry(".          ", 0x10, 8, 0));
  auto f = short_entry("FILE    TXT", 0x20, 9, 5);
  f[0] = 0xE5;
  t.entry(8, 1, f);
  // A folder that lists itself as its own subfolder is read once.
  t.entry(2, 1, short_entry("LOOP       ", 0x10, 12, 0));
  t.set_fat(12, 12);
  t.entry(12, 0, short_entry("AGAIN      ", 0x10, 12, 0));
  t.entry(12, 1, short_entry("X       TXT", 0x20, 0, 0));
  // A deleted folder whose first cluster no longer starts with "." is not read.
  auto reused = short_entry("REUSED     ", 0x10, 20, 0);
  reused[0] = 0xE5;
  t.entry(2, 2, reused);
  t.entry(20, 0, short_entry("NOTMINE TXT", 0x20, 0, 0));
  auto l = list(t);
  EXPECT_EQ(paths(l), (std::vector<std::string>{"DELETED/_LD/_ILE.TXT", "LOOP/X.TXT"}));
  EXPECT_EQ(l.folders.size(), 4u);
}

TEST(FatWalk, ManyFoldersWithCaseTwinsAndDeletedEntries) {
  // 40 folders, each with a long-named file, its twin in other letter case, a deleted file and
  // a deleted subfolder: enough folders for the workers to read ahead, and names that must be
  // renamed in walk order.
  TestFat t(400, 8);  // 4 KiB clusters: the root's 40 entries fit in one
  auto lfn_entry = [&](uint32_t dir, size_t& slot, const std::u16string& name, const std::string& short11,
                       uint32_t cluster, uint32_t size, bool deleted) {
    auto part = lfn_part(0x41, checksum_of(short11), name);
    auto e = short_entry(short11, 0x20, cluster, size);
    if (deleted) part[0] = e[0] = 0xE5;
    t.entry(dir, slot++, part);
    t.entry(dir, slot++, e);
  };
  for (uint32_t n = 0; n < 40; ++n) {
    const uint32_t dir = 3 + n * 4, file = dir + 1, gone = dir + 2, sub = dir + 3;
    t.set_fat(dir, 0x0FFFFFFF);
    t.set_fat(file, 0x0FFFFFFF);
    std::string dir11 = "DIR" + std::to_string(100 + n) + "     ";
    t.entry(2, n, short_entry(dir11, 0x10, dir, 0));
    size_t slot = 0;
    t.entry(dir, slot++, short_entry(".          ", 0x10, dir, 0));
    lfn_entry(dir, slot, u"Photo.jpg", "PHOTO   JPG", file, 10, false);
    lfn_entry(dir, slot, u"PHOTO.JPG", "PHOTO~1 JPG", file, 10, false);
    lfn_entry(dir, slot, u"gone.txt", "GONE    TXT", gone, 20, true);
    auto old = short_entry("OLD        ", 0x10, sub, 0);
    old[0] = 0xE5;
    t.entry(dir, slot++, old);
    t.entry(sub, 0, short_entry(".          ", 0x10, sub, 0));
    auto inner = short_entry("IN      TXT", 0x20, 0, 0);
    inner[0] = 0xE5;
    t.entry(sub, 1, inner);
  }
  auto l = list(t);
  EXPECT_EQ(l.entries.size(), 40u * 4);
  EXPECT_EQ(std::count_if(l.entries.begin(), l.entries.end(),
                          [](const ListingEntry& e) { return e.path().back().find("(rec") != std::string_view::npos; }),
            40);
}

// A source whose bytes in [bad, bad + len) cannot be read.
class BadRangeSource final : public Source {
 public:
  BadRangeSource(std::vector<uint8_t> bytes, uint64_t bad, uint64_t len) : bytes_(std::move(bytes)), bad_(bad), len_(len) {}
  uint64_t length() const override { return bytes_.size(); }
  IoResult<uint64_t> read_at(uint64_t offset, std::span<uint8_t> buf) const override {
    if (offset < bad_ + len_ && offset + buf.size() > bad_) return os_fail(EIO);
    if (offset >= bytes_.size()) return 0;
    const uint64_t n = std::min<uint64_t>(buf.size(), bytes_.size() - offset);
    std::memcpy(buf.data(), bytes_.data() + offset, n);
    return n;
  }

 private:
  std::vector<uint8_t> bytes_;
  uint64_t bad_, len_;
};

TEST(FatWalk, AFolderThatCannotBeReadEndsTheWalkWithItsError) {
  // Twenty folders; the tenth cannot be read. Read ahead or not, the walk reaches it and
  // returns its error.
  TestFat t(64, 8);
  for (uint32_t n = 0; n < 20; ++n) {
    const uint32_t c = 3 + n;
    t.set_fat(c, 0x0FFFFFFF);
    t.entry(2, n, short_entry("D" + std::to_string(100 + n) + "       ", 0x10, c, 0));
    t.entry(c, 0, short_entry("F       TXT", 0x20, 0, 0));
  }
  auto src = std::make_shared<BadRangeSource>(t.img, t.cluster_at(12), t.cluster_size);
  auto v = open_fat_volume(WindowSource(src, 0, t.img.size()));
  ASSERT_TRUE(v.has_value());
  for (unsigned workers : {0u, 1u, 3u}) {
    auto l = build_fat_listing(v->volume, {"ORPHANS", "DELETED", std::nullopt, true}, workers);
    ASSERT_FALSE(l.has_value()) << workers;
    EXPECT_EQ(l.error().os_code, EIO) << workers;
  }
}

TEST(FatWalk, FoldersNestedDeeperThan256LevelsAreListedButNotWalked) {
  TestFat t(600);
  // Folder n (cluster n + 3) holds folder n + 1 and a file.
  for (uint32_t n = 0; n < 300; ++n) {
    uint32_t c = n + 3;
    t.set_fat(c, 0x0FFFFFFF);
    t.entry(c, 0, short_entry("D          ", 0x10, c + 1, 0));
    t.entry(c, 1, short_entry("F       TXT", 0x20, 0, 0));
  }
  t.entry(2, 0, short_entry("D          ", 0x10, 3, 0));
  auto l = list(t);
  // The root is depth 0; folders down to depth 256 are read, the one at depth 257 is listed.
  EXPECT_EQ(l.entries.size(), 256u);
  EXPECT_EQ(l.folders.size(), 257u);
}

// A size no volume of this length can hold is damage: the entry is cut to the volume's length
// and counted incomplete, and what its clusters hold is delivered as before.
TEST(FatWalk, SizesBeyondTheVolumeAreCutToIt) {
  TestFat t(64, 8);  // 4 KiB clusters
  const uint64_t volume = t.img.size();
  t.entry(2, 0, short_entry("HUGE    BIN", 0x20, 3, 0xFFFFFFFF));
  t.chain({3});
  std::memset(&t.img[t.cluster_at(3)], 'x', 4096);
  t.entry(2, 1, short_entry("FITS    BIN", 0x20, 4, static_cast<uint32_t>(volume)));
  t.chain({4});
  const VolumeListing l = list(t);
  ASSERT_EQ(l.entries.size(), 2u);
  EXPECT_EQ(l.incomplete, 2u);  // the cut one, and the one whose chain ends early
  const ListingEntry& fits = l.entries[0];
  const ListingEntry& huge = l.entries[1];
  EXPECT_EQ(fits.size, volume);
  EXPECT_EQ(huge.size, volume);
  EXPECT_EQ(l.total_bytes, 2 * volume);
  const ExtentsData data = std::get<ExtentsData>(huge.data());
  EXPECT_EQ(data.len, volume);
  EXPECT_EQ(data.extents, (std::vector<Extent>{{t.cluster_at(3), 4096}}));
  auto v = open_fat_volume(t.window());
  ASSERT_TRUE(v);
  test::CollectSink sink;
  ASSERT_TRUE(v->volume.read_entry_data(huge.data(), sink));
  ASSERT_EQ(sink.bytes.size(), volume);
  EXPECT_EQ(std::count(sink.bytes.begin(), sink.bytes.begin() + 4096, 'x'), 4096);
  EXPECT_EQ(static_cast<uint64_t>(std::count(sink.bytes.begin() + 4096, sink.bytes.end(), 0)), volume - 4096);

  // exFAT sizes are 64-bit: entries claiming 2^64 - 256 bytes, by the FAT and contiguous.
  std::vector<uint8_t> img = small_exfat();
  const uint64_t claimed = UINT64_MAX - 255;
  auto a = exfat_set(0x85, u"a", 0x20, 3, claimed, 512, 0x01);
  auto b = exfat_set(0x85, u"b", 0x20, 4, claimed, claimed, 0x03);
  std::memcpy(&img[16 * 512], a.data(), a.size());
  std::memcpy(&img[16 * 512 + a.size()], b.data(), b.size());
  put32(img, 8 * 512 + 12, 0xFFFFFFFF);  // cluster 3: one cluster
  std::memset(&img[16 * 512 + 512], 'a', 512);
  auto ev = open_fat_volume(test::window_of(img));
  ASSERT_TRUE(ev);
  auto el = build_fat_listing(ev->volume, {"O", "D", std::nullopt, true});
  ASSERT_TRUE(el && el->entries.size() == 2);
  EXPECT_EQ(el->incomplete, 2u);
  EXPECT_EQ(el->total_bytes, 2 * img.size());
  for (const ListingEntry& e : el->entries) {
    EXPECT_EQ(e.size, img.size());
    EXPECT_EQ(std::get<ExtentsData>(e.data()).len, img.size());
  }
  // Valid data of one cluster: that cluster, then zeros. Contiguous: the clusters to the heap's end.
  EXPECT_EQ(std::get<ExtentsData>(el->entries[0].data()).extents, (std::vector<Extent>{{16 * 512 + 512, 512}}));
  EXPECT_EQ(std::get<ExtentsData>(el->entries[1].data()).extents, (std::vector<Extent>{{16 * 512 + 1024, 62 * 512}}));
  test::CollectSink esink;
  ASSERT_TRUE(ev->volume.read_entry_data(el->entries[0].data(), esink));
  ASSERT_EQ(esink.bytes.size(), img.size());
  EXPECT_EQ(std::count(esink.bytes.begin(), esink.bytes.begin() + 512, 'a'), 512);
}

// A FAT folder ends at 65,536 entries (2 MiB), an exFAT folder at 256 MiB. A folder that goes
// on past its format's limit is read to the limit and counted incomplete, not cut silently.
TEST(FatWalk, FoldersAreReadToTheirFormatsLimit) {
  struct Case {
    const char* name;
    uint32_t clusters;        // of the folder's chain (4 KiB each; 512 make 2 MiB)
    size_t end_at;            // the entry that ends the folder, or SIZE_MAX for none
    size_t listed;            // files listed
    uint64_t incomplete;
  };
  const size_t kPerFolder = (2u << 20) / 32;
  const Case cases[] = {
      {"65,536 entries: the whole folder", 512, SIZE_MAX, kPerFolder - 2, 0},
      {"more than 65,536 entries: cut at the limit", 514, SIZE_MAX, kPerFolder - 2, 1},
      {"a chain longer than its entries: not cut", 514, 1000, 998, 0},
  };
  for (const Case& c : cases) {
    TestFat t(600, 8);
    t.entry(2, 0, short_entry("BIG        ", 0x10, 3, 0));
    std::vector<uint32_t> chain;
    for (uint32_t k = 0; k < c.clusters; ++k) chain.push_back(3 + k);
    t.chain(chain);
    t.entry(3, 0, short_entry(".          ", 0x10, 3, 0));
    t.entry(3, 1, short_entry("..         ", 0x10, 0, 0));
    const size_t entries = c.clusters * t.cluster_size / 32;
    for (size_t i = 2; i < std::min(entries, c.end_at); ++i) {
      std::string digits = std::to_string(i);
      const std::string name = "F" + std::string(7 - digits.size(), '0') + digits + "TXT";
      std::memcpy(&t.img[t.cluster_at(3) + i * 32], short_entry(name, 0x20, 0, 0).data(), 32);
    }
    auto v = open_fat_volume(t.window());
    ASSERT_TRUE(v) << c.name;
    for (unsigned workers : {0u, 2u}) {
      auto l = build_fat_listing(v->volume, {"O", "D", std::nullopt, true}, workers);
      ASSERT_TRUE(l && !l->entries.empty()) << c.name;
      EXPECT_EQ(l->entries.size(), c.listed) << c.name;
      EXPECT_EQ(l->incomplete, c.incomplete) << c.name;
      EXPECT_EQ(l->entries.back().name(), c.listed == 998 ? "F0000999.TXT" : "F0065535.TXT") << c.name;
    }
  }
}

// A FAT folder records no length: its chain says where it ends, and only an end-of-chain mark
// ends it soundly. BIG holds 126 files in eight clusters of 16 entries; its chain is broken at
// its fifth cluster (cluster 7), which leaves the 78 files of the first five.
TEST(FatWalk, AFatFolderWhoseChainEndsOnAnythingButAnEndMarkIsIncomplete) {
  struct Case {
    const char* name;
    std::optional<uint32_t> fifth_next = std::nullopt;  // what the fifth cluster's FAT entry says, if broken
    size_t listed = 78;
    uint64_t incomplete = 1;
    size_t files = 126;                    // written into the folder
    std::optional<size_t> image_ends = std::nullopt;  // bytes past the fifth cluster that the image holds
    bool deleted = false;
  };
  const Case cases[] = {
      {.name = "unbroken", .listed = 126, .incomplete = 0},
      {.name = "an end mark", .fifth_next = 0x0FFFFFFF, .incomplete = 0},
      {.name = "the lowest end mark", .fifth_next = 0x0FFFFFF8, .incomplete = 0},
      {.name = "a bad cluster mark", .fifth_next = 0x0FFFFFF7},
      {.name = "a free cluster", .fifth_next = 0},
      {.name = "the reserved value 1", .fifth_next = 1},
      {.name = "the first cluster past the volume", .fifth_next = 66},
      {.name = "far out of range", .fifth_next = 0x0FFFFFF0},
      {.name = "a loop back to the folder's start", .fifth_next = 3},
      {.name = "a cluster pointing to itself", .fifth_next = 7},
      {.name = "the folder ended before the break", .fifth_next = 0x0FFFFFF7, .listed = 40, .incomplete = 0,
       .files = 40},
      {.name = "the image cut after the fifth cluster", .image_ends = 0},
      // The entry the image's end splits is read as before, its missing bytes as zeros.
      {.name = "the image cut inside an entry", .listed = 79, .image_ends = 20},
      // Read over free clusters until one in use (cluster 5): a guess that ends where it ends.
      {.name = "a deleted folder", .listed = 30, .incomplete = 0, .deleted = true},
  };
  for (const Case& c : cases) {
    TestFat t(64, 1);
    auto big = short_entry("BIG        ", 0x10, 3, 0);
    if (c.deleted) {
      big[0] = 0xE5;
      t.set_fat(5, 0x0FFFFFFF);
    } else {
      t.chain({3, 4, 5, 6, 7, 8, 9, 10});
    }
    t.entry(2, 0, big);
    if (c.fifth_next) t.set_fat(7, *c.fifth_next);
    t.entry(3, 0, short_entry(".          ", 0x10, 3, 0));
    t.entry(3, 1, short_entry("..         ", 0x10, 0, 0));
    for (size_t i = 2; i < 2 + c.files; ++i) {
      std::string digits = std::to_string(i);
      auto f = short_entry("F" + std::string(7 - digits.size(), '0') + digits + "TXT", 0x20, 0, 0);
      if (c.deleted) f[0] = 0xE5;
      std::memcpy(&t.img[t.cluster_at(3) + i * 32], f.data(), 32);
    }
    // The partition says the volume is whole; the image may hold less of it.
    const size_t whole = t.img.size();
    if (c.image_ends) t.img.resize(t.cluster_at(8) + *c.image_ends);
    auto v = open_fat_volume(WindowSource(t.source(), 0, whole));
    ASSERT_TRUE(v) << c.name;
    for (unsigned workers : {0u, 2u}) {
      auto l = build_fat_listing(v->volume, {"O", "D", std::nullopt, true}, workers);
      ASSERT_TRUE(l) << c.name;
      EXPECT_EQ(l->entries.size(), c.listed) << c.name;
      EXPECT_EQ(l->incomplete, c.incomplete) << c.name;
    }
  }
}

// exFAT 4 KiB clusters; the folder BIG (cluster 3 on, no FAT chain) is made up as it is read,
// so that a folder of 256 MiB needs no memory: a file set at its start, another at `late`,
// and stray entries in between.
class MadeUpExFat final : public Source {
 public:
  MadeUpExFat(uint64_t folder_len, uint64_t late) : late_(late) {
    const uint32_t clusters = static_cast<uint32_t>(folder_len / 4096 + 8);
    head_.resize(kHeap + 2 * 4096);
    std::memcpy(&head_[3], "EXFAT   ", 8);
    put32(head_, 80, kFat / 512);
    put32(head_, 84, (clusters + 2) * 4 / 512 + 1);
    put32(head_, 88, kHeap / 512);
    put32(head_, 92, clusters);
    put32(head_, 96, 2);
    head_[108] = 9;
    head_[109] = 3;
    head_[110] = 1;
    put32(head_, kFat + 8, 0xFFFFFFFF);  // the root: one cluster
    auto big = exfat_set(0x85, u"BIG", 0x10, 3, folder_len, folder_len, 0x03);
    std::memcpy(&head_[kHeap], big.data(), big.size());
    len_ = kHeap + uint64_t{clusters} * 4096;
    first_ = exfat_set(0x85, u"first.jpg", 0x20, 0, 0, 0, 0x01);
    last_ = exfat_set(0x85, u"late.jpg", 0x20, 0, 0, 0, 0x01);
  }
  uint64_t length() const override { return len_; }
  IoResult<uint64_t> read_at(uint64_t offset, std::span<uint8_t> buf) const override {
    if (offset >= len_) return 0;
    const uint64_t n = std::min<uint64_t>(buf.size(), len_ - offset);
    std::memset(buf.data(), 0, n);
    for (uint64_t i = 0; i < n; ++i) {
      const uint64_t at = offset + i;
      if (at >= kBig) {
        // Stray name entries from here on, one every 32 bytes.
        for (i += (32 - (at - kBig) % 32) % 32; i < n; i += 32) buf[i] = 0x41;
        break;
      }
      buf[i] = at < head_.size() ? head_[at] : 0;
    }
    put(buf, offset, n, kBig, first_);
    put(buf, offset, n, kBig + late_, last_);
    return n;
  }

 private:
  static constexpr uint64_t kFat = 4096, kHeap = 1u << 20, kBig = kHeap + 4096;
  // Copies the part of what lies at `at` that falls into buf, which holds [offset, offset + n).
  static void put(std::span<uint8_t> buf, uint64_t offset, uint64_t n, uint64_t at, const std::vector<uint8_t>& what) {
    for (uint64_t k = 0; k < what.size(); ++k)
      if (at + k >= offset && at + k < offset + n) buf[at + k - offset] = what[k];
  }
  std::vector<uint8_t> head_, first_, last_;
  uint64_t len_ = 0, late_ = 0;
};

TEST(FatWalk, ExFatFoldersAreReadToTheirFormatsLimit) {
  struct Case {
    const char* name;
    uint64_t folder_len, late;
    std::vector<std::string> listed;
    uint64_t incomplete;
  };
  const uint64_t kLimit = 256ull << 20;
  const Case cases[] = {
      {"a set across two pieces", 5ull << 20, (2ull << 20) - 32, {"BIG/first.jpg", "BIG/late.jpg"}, 0},
      {"a set at the limit's end", kLimit + 4096, kLimit - 96, {"BIG/first.jpg", "BIG/late.jpg"}, 1},
      {"a set past the limit", kLimit + 4096, kLimit, {"BIG/first.jpg"}, 1},
  };
  for (const Case& c : cases) {
    auto src = std::make_shared<MadeUpExFat>(c.folder_len, c.late);
    auto v = open_fat_volume(WindowSource(src, 0, src->length()));
    ASSERT_TRUE(v) << c.name;
    // Read ahead, the first piece is read and decoded by a worker, the rest by the walk.
    for (unsigned workers : {0u, c.folder_len < kLimit ? 2u : 0u}) {
      auto l = build_fat_listing(v->volume, {"O", "D", std::nullopt, true}, workers);
      ASSERT_TRUE(l) << c.name;
      EXPECT_EQ(paths(*l), c.listed) << c.name;
      EXPECT_EQ(l->incomplete, c.incomplete) << c.name;
    }
  }
}

// exFAT records a folder's length: a chain that ends before it cut the folder short, however it
// ends. BIG holds 32 files in eight clusters of four entry sets; its chain is broken at its fifth
// cluster (cluster 7), which leaves the 20 files of the first five. The root, one cluster, is
// full: BIG and three files.
TEST(FatWalk, AnExFatFolderWhoseChainEndsBeforeItsLengthIsIncomplete) {
  struct Case {
    const char* name;
    std::optional<uint32_t> fifth_next = std::nullopt;  // what the fifth cluster's FAT entry says, if broken
    size_t listed = 3 + 20;
    uint64_t incomplete = 1;
    size_t files = 32;                   // written into the folder
    uint32_t first = 3;                  // its first cluster
    uint8_t flags = 0x01;                // 0x03: no FAT chain
    uint8_t set_type = 0x85;             // 0x05: deleted
    std::optional<size_t> image_ends = std::nullopt;  // bytes past the fifth cluster that the image holds
    uint32_t root_next = 0xFFFFFFFF;
  };
  const Case cases[] = {
      {.name = "unbroken", .listed = 3 + 32, .incomplete = 0},
      {.name = "an end mark", .fifth_next = 0xFFFFFFFF},
      {.name = "a bad cluster mark", .fifth_next = 0xFFFFFFF7},
      {.name = "a free cluster", .fifth_next = 0},
      {.name = "a loop back to the folder's start", .fifth_next = 3},
      {.name = "a cluster pointing to itself", .fifth_next = 7},
      {.name = "out of range", .fifth_next = 66},
      {.name = "the image cut after the fifth cluster", .image_ends = 0},
      {.name = "the folder ended before the break", .fifth_next = 0xFFFFFFF7, .listed = 3 + 12, .incomplete = 0,
       .files = 12},
      {.name = "no FAT chain, unbroken", .listed = 3 + 32, .incomplete = 0, .flags = 0x03},
      {.name = "no FAT chain, its length past the volume's last cluster", .listed = 3 + 16, .first = 62,
       .flags = 0x03},
      {.name = "no FAT chain, the image cut after the fifth cluster", .flags = 0x03, .image_ends = 0},
      // Read over free clusters, as a deleted file is, until cluster 7, in use again.
      {.name = "deleted, its clusters taken again", .fifth_next = 0xFFFFFFFF, .listed = 3 + 16, .set_type = 0x05},
      {.name = "a first cluster out of range", .listed = 3, .first = 70},
      {.name = "the root's chain ends on a bad mark", .listed = 3 + 32, .root_next = 0xFFFFFFF7},
      {.name = "the root's chain ends on a free cluster", .listed = 3 + 32, .root_next = 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> img = small_exfat();
    auto fat = [&](uint32_t n, uint32_t next) { put32(img, 8 * 512 + 4 * n, next); };
    auto at = [](uint32_t cluster) { return size_t{16 * 512} + (cluster - 2) * 512; };
    size_t root = at(2);
    auto put = [&](size_t& where, const std::vector<uint8_t>& set) {
      std::memcpy(&img[where], set.data(), set.size());
      where += set.size();
    };
    put(root, exfat_set(c.set_type, u"BIG folder of photos", 0x10, c.first, 8 * 512, 8 * 512, c.flags));
    for (const char16_t* name : {u"root file one.jpg", u"root file two.jpg", u"root file six.jpg"})
      put(root, exfat_set(0x85, name, 0x20, 0, 0, 0, 0x01));
    fat(2, c.root_next);
    if (c.flags == 0x01 && c.set_type == 0x85)
      for (uint32_t k = 3; k <= 10; ++k) fat(k, k < 10 ? k + 1 : 0xFFFFFFFF);
    if (c.fifth_next) fat(7, *c.fifth_next);
    size_t folder = c.first < 66 ? at(c.first) : 0;
    for (size_t i = 0; folder && i < c.files && folder < img.size(); ++i) {
      std::string digits = std::to_string(1000 + i);
      put(folder, exfat_set(c.set_type, u"file number " + std::u16string(digits.begin(), digits.end()) + u".jpg", 0x20,
                            0, 0, 0, 0x01));
    }
    // The partition says the volume is whole; the image may hold less of it.
    const size_t whole = img.size();
    if (c.image_ends) img.resize(at(8) + *c.image_ends);
    auto v = open_fat_volume(WindowSource(std::make_shared<MemorySource>(img), 0, whole));
    ASSERT_TRUE(v) << c.name;
    for (unsigned workers : {0u, 2u}) {
      auto l = build_fat_listing(v->volume, {"O", "D", std::nullopt, true}, workers);
      ASSERT_TRUE(l) << c.name;
      EXPECT_EQ(l->entries.size(), c.listed) << c.name;
      EXPECT_EQ(l->incomplete, c.incomplete) << c.name;
    }
  }
}

TEST(FatReader, RefusesNtfsData) {
  TestFat t;
  auto v = open_fat_volume(t.window());
  ASSERT_TRUE(v);
  int pieces = 0;
  FunctionSink sink([&](Bytes) -> IoStatus {
    ++pieces;
    return {};
  });
  auto r = v->volume.read_entry_data(NtfsAttributesData{}, sink);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, IoKind::InvalidInput);
  EXPECT_EQ(r.error().message, "NTFS data on a FAT volume");
  EXPECT_EQ(pieces, 0);
}

TEST(FatReader, ASinkErrorEndsTheRead) {
  TestFat t;
  auto v = open_fat_volume(t.window());
  int pieces = 0;
  FunctionSink sink([&](Bytes) -> IoStatus {
    if (++pieces == 2) return io_fail(IoKind::Cancelled, "stop");
    return {};
  });
  EntryData d = ExtentsData{{{t.cluster_at(3), 512}, {t.cluster_at(5), 512}, {t.cluster_at(7), 512}}, 1536};
  auto r = v->volume.read_entry_data(d, sink);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().is_cancelled());
  EXPECT_EQ(pieces, 2);
}

}  // namespace
}  // namespace dm::fat
