#include <gtest/gtest.h>

#include "engine/ntfs/attributes.hpp"
#include "engine/ntfs/catalog.hpp"
#include "engine/ntfs/mft.hpp"
#include "engine/ntfs/priority_areas.hpp"
#include "engine/ntfs/volume.hpp"
#include "engine/plan/unique_name.hpp"
#include "ntfs_builder.hpp"

namespace dm {
namespace {

// Where the test entries' data lies.
ByteArena& test_bytes() {
  static ByteArena bytes;
  return bytes;
}

MftEntry entry(uint64_t rec, const char* name, uint64_t parent, bool in_use = true, bool dir = false,
               uint16_t seq = 1, uint16_t parent_seq = 1) {
  MftEntry e;
  e.record = rec;
  e.name = name;
  e.parent = parent;
  e.in_use = in_use;
  e.is_dir = dir;
  e.sequence = seq;
  e.parent_sequence = parent_seq;
  NtfsAttribute data;
  data.type_code = kAttrData;
  data.content = ResidentContent{std::vector<uint8_t>(rec % 50, 'x')};
  if (!dir) e.data = pack_attributes({data}, test_bytes());
  return e;
}

MftMap map_of(std::vector<MftEntry> entries) {
  MftMap m;
  for (auto& e : entries) m[e.record] = std::move(e);
  return m;
}

const CatalogueOptions kOptions{"ORPHANS", "DELETED", std::nullopt, true};

std::map<uint64_t, Path> paths(const VolumeListing& l) {
  std::map<uint64_t, Path> out;
  for (const auto& e : l.entries) out[e.id] = e.path();
  return out;
}

TEST(NtfsListing, DeletedFilesAndOrphans) {
  auto l = build_ntfs_listing(map_of({
                                  entry(5, ".", 5, true, true, 5, 5),
                                  entry(30, "docs", 5, true, true, 2),
                                  entry(31, "live.txt", 30, true, false, 1, 2),
                                  entry(32, "gone.txt", 30, false, false, 1, 2),
                                  entry(33, "reused.txt", 30, false, false, 1, 1),
                                  entry(34, "old", 5, false, true),
                                  entry(35, "in_old.txt", 34, false, false, 1, 1),
                                  entry(36, "child_of_file.txt", 31, true, false, 1, 1),
                                  entry(37, "missing_parent.txt", 999),
                              }),
                              kOptions);
  auto p = paths(l);
  EXPECT_EQ(p[31], (Path{"docs", "live.txt"}));
  EXPECT_EQ(p[32], (Path{"DELETED", "docs", "gone.txt"})) << "deleted file in a live folder";
  EXPECT_EQ(p[33], (Path{"DELETED", "ORPHANS", "33_reused.txt"})) << "folder reused (sequence differs)";
  EXPECT_EQ(p[35], (Path{"DELETED", "ORPHANS", "35_in_old.txt"})) << "folder deleted too";
  EXPECT_EQ(p[36], (Path{"ORPHANS", "36_child_of_file.txt"})) << "parent is no folder";
  EXPECT_EQ(p[37], (Path{"ORPHANS", "37_missing_parent.txt"}));
  EXPECT_EQ(l.folders, (std::vector<Path>{{"docs"}, {"DELETED", "old"}}));
  EXPECT_EQ(l.orphans, 4u);
  EXPECT_EQ(l.system_skipped, 1u) << "the root, record 5";
  uint64_t total = 0;
  for (const auto& e : l.entries) total += e.size;
  EXPECT_EQ(l.total_bytes, total);

  CatalogueOptions live_only = kOptions;
  live_only.include_deleted = false;
  auto live = build_ntfs_listing(map_of({entry(5, ".", 5, true, true, 5, 5), entry(30, "a", 5),
                                         entry(31, "b", 5, false)}),
                                 live_only);
  EXPECT_EQ(live.entries.size(), 1u);
  EXPECT_EQ(live.deleted_skipped, 1u);
}

TEST(NtfsListing, SkippedRecordsAndCaseTwins) {
  auto enc = entry(40, "secret.bin", 5);
  std::vector<NtfsAttribute> encrypted = unpack_attributes(enc.data);
  encrypted[0].flags = kAttrFlagEncrypted;
  enc.data = pack_attributes(encrypted, test_bytes());
  auto nameless = entry(41, "", 5);
  nameless.name.reset();
  auto l = build_ntfs_listing(map_of({
                                  entry(5, ".", 5, true, true, 5, 5),
                                  entry(11, "$Extend", 5, true, true),
                                  entry(24, "$Quota", 11),
                                  entry(25, "$ObjId", 11),
                                  entry(3, "$Volume", 5),
                                  enc,
                                  nameless,
                                  entry(42, "Photo.JPG", 5),
                                  entry(43, "photo.jpg", 5),
                                  entry(44, "a:b?.txt ", 5),
                              }),
                              kOptions);
  EXPECT_EQ(l.system_skipped, 5u);
  EXPECT_EQ(l.encrypted_skipped, 1u);
  auto p = paths(l);
  EXPECT_EQ(p.size(), 3u);
  EXPECT_EQ(p[42], (Path{"Photo.JPG"}));
  EXPECT_EQ(p[43], (Path{"photo (rec43).jpg"}));
  EXPECT_EQ(p[44], (Path{"a_b_.txt"}));
}

TEST(NtfsListing, ParentCycleMakesAnOrphanInsteadOfRepeatingNames) {
  auto l = build_ntfs_listing(map_of({
                                  entry(5, ".", 5, true, true, 5, 5),
                                  entry(50, "a", 51, true, true),
                                  entry(51, "b", 50, true, true),
                                  entry(52, "self", 52, true, true),
                                  entry(53, "f.txt", 50),
                              }),
                              kOptions);
  for (const auto& f : l.folders) EXPECT_LE(f.size(), 3u) << path_key(f);
  auto p = paths(l);
  EXPECT_LE(p[53].size(), 4u) << path_key(p[53]);
  EXPECT_EQ(p[53].front(), "ORPHANS");
  EXPECT_EQ(p[53].back(), "f.txt");
}

TEST(NtfsListing, PathFilter) {
  EXPECT_EQ(build_path_filter(std::string("/Docs/Sub/")), std::optional<std::string>("docs\\sub"));
  EXPECT_EQ(build_path_filter(std::nullopt), std::nullopt);
  EXPECT_TRUE(path_filter_matches(std::string("docs\\su"), Path{"DOCS", "Sub", "x"}));
  EXPECT_FALSE(path_filter_matches(std::string("docs\\su"), Path{"other"}));
  CatalogueOptions o = kOptions;
  o.filter = "docs";
  auto l = build_ntfs_listing(map_of({entry(5, ".", 5, true, true, 5, 5), entry(30, "Docs", 5, true, true),
                                      entry(31, "in.txt", 30), entry(32, "out.txt", 5)}),
                              o);
  EXPECT_EQ(l.entries.size(), 1u);
  EXPECT_EQ(l.entries[0].id, 31u);
}

// Listings keep entry data packed: every form comes back unchanged, and the head read in place
// agrees with the attributes.
TEST(PackedData, EveryFormRoundTrips) {
  auto attr = [](std::variant<ResidentContent, NonResidentContent> content, uint16_t flags = 0, std::string name = "") {
    NtfsAttribute a;
    a.type_code = kAttrData;
    a.flags = flags;
    a.name = std::move(name);
    a.content = std::move(content);
    return a;
  };
  const uint64_t max = UINT64_MAX;
  const NtfsAttribute sparse_then_far =
      attr(NonResidentContent{{{0, 0, 3}, {1, max, max}, {1, 1ull << 40, 1}}, 0, max, max - 1, 4}, kAttrFlagCompressed);
  const NtfsAttribute later_part = attr(NonResidentContent{{{1, 7, 2}}, 3, 0, 0, 0});
  const EntryData cases[] = {
      NtfsAttributesData{},
      NtfsAttributesData{{attr(ResidentContent{})}},
      NtfsAttributesData{{attr(ResidentContent{{1, 0, 255}}, kAttrFlagEncrypted, "stream")}},
      NtfsAttributesData{{attr(ResidentContent{{}, MftValuePlace{1ull << 47, 1000, 700}})}},
      NtfsAttributesData{{sparse_then_far}},
      NtfsAttributesData{{sparse_then_far, later_part}},
      NtfsAttributesData{{attr(NonResidentContent{})}},
      ExtentsData{},
      ExtentsData{{{0, 0}, {max, max}, {4096, 512}}, max},
  };
  ByteArena bytes;
  for (const EntryData& d : cases) {
    const PackedData packed = pack_entry_data(d, bytes);
    EXPECT_EQ(unpack_entry_data(packed), d);
    const auto* nd = std::get_if<NtfsAttributesData>(&d);
    EXPECT_EQ(packed_extents(packed), nd == nullptr);
    if (!nd) continue;
    EXPECT_EQ(unpack_attributes(packed), nd->attrs);
    EXPECT_EQ(packed_attribute_count(packed), nd->attrs.size());
    EXPECT_FALSE(packed_extents(packed));
    const PackedStreamHead head = packed_stream_head(packed);
    EXPECT_EQ(head.size, attribute_stream_size(nd->attrs));
    EXPECT_EQ(head.flags, nd->attrs.empty() ? 0 : nd->attrs.front().flags);
    if (!head.single_from_zero) continue;
    std::vector<DataRun> runs;
    for_each_packed_run(packed, [&](const DataRun& r) { runs.push_back(r); });
    EXPECT_EQ(runs, nd->attrs.front().non_resident()->runs);
  }
}

TEST(NtfsMftRecords, BestNameDamagedAndEmptyRecords) {
  using test::file_name_value;
  using test::resident_attr;
  MftVisitor v;
  v.record_count = 100;
  auto rec = [&](uint64_t r, std::vector<std::vector<uint8_t>> attrs) {
    auto b = test::file_record(1, 3, 0, attrs);
    visit_mft_record(v, r, b);
  };
  auto fname = [](const char16_t* n, uint8_t ns) {
    return resident_attr(kAttrFileName, file_name_value(5, 5, n, ns));
  };
  rec(30, {fname(u"LONGNA~1.TXT", 2), fname(u"long name.txt", 1)});
  rec(31, {fname(u"long name.txt", 1), fname(u"LONGNA~1.TXT", 2)});
  rec(32, {fname(u"posix", 0), fname(u"POSIX~1", 2)});
  rec(33, {fname(u"posix", 0), fname(u"win32", 1)});
  rec(34, {resident_attr(kAttrStandardInformation, test::std_info(1234)), fname(u"t", 1)});
  EXPECT_EQ(v.entries[30].name, "long name.txt");
  EXPECT_EQ(v.entries[31].name, "long name.txt");
  EXPECT_EQ(v.entries[32].name, "posix");
  EXPECT_EQ(v.entries[33].name, "win32");
  EXPECT_EQ(v.entries[34].mtime, 1234u);
  EXPECT_EQ(v.entries[34].sequence, 3u);
  EXPECT_TRUE(v.entries[34].in_use);

  std::vector<uint8_t> zeros(1024, 0);
  visit_mft_record(v, 40, zeros);
  EXPECT_EQ(v.damaged, 0u);
  EXPECT_FALSE(v.entries.contains(40));
  auto bad = test::file_record(1, 1, 0, {});
  bad[0] = 'X';
  visit_mft_record(v, 41, bad);
  auto torn = test::file_record(1, 1, 0, {});
  torn[1022] ^= 1;
  visit_mft_record(v, 42, torn);
  EXPECT_EQ(v.damaged, 2u);

  // An extension record adds its data to its base record.
  auto ext = test::file_record(1, 1, 30, {resident_attr(kAttrData, {1, 2, 3})});
  visit_mft_record(v, 43, ext);
  EXPECT_EQ(unpack_attributes(v.entries[30].data).size(), 1u);
  EXPECT_FALSE(v.entries.contains(43));
}

// A volume in memory: 4 KiB clusters, 1 KiB records, the $MFT at cluster 4 and its mirror at 2.
std::vector<uint8_t> volume_image(uint64_t records, uint64_t claimed_size, std::vector<uint8_t> extra_attr = {}) {
  const uint64_t mft_clusters = (records * 1024 + 4095) / 4096;
  std::vector<uint8_t> disk((8 + mft_clusters) * 4096, 0);
  auto boot = test::boot_sector(4, 2, disk.size() / 512 - 1);
  std::copy(boot.begin(), boot.end(), disk.begin());
  std::vector<uint8_t> runs = {0x12, 0, 0, 4};
  test::put16(runs, 1, mft_clusters);
  std::vector<std::vector<uint8_t>> attrs = {test::nonresident_attr(kAttrData, runs, 0, claimed_size, claimed_size)};
  if (!extra_attr.empty()) attrs.insert(attrs.begin(), extra_attr);
  auto rec0 = test::file_record(1, 1, 0, attrs);
  std::copy(rec0.begin(), rec0.end(), disk.begin() + 4 * 4096);
  std::copy(rec0.begin(), rec0.end(), disk.begin() + 2 * 4096);
  for (uint64_t r = 1; r < records; ++r) {
    auto fn = test::resident_attr(kAttrFileName, test::file_name_value(5, 5, u"f" + std::u16string(1, static_cast<char16_t>(u'a' + r % 26)), 1));
    auto rec = test::file_record(1, 1, 0, {fn});
    std::copy(rec.begin(), rec.end(), disk.begin() + static_cast<std::ptrdiff_t>(4 * 4096 + r * 1024));
  }
  return disk;
}

TEST(NtfsMftStream, DamagedRecordsProgressAndAClampedSize) {
  auto disk = volume_image(10'000, 10'000 * 1024);
  disk[4 * 4096 + 77 * 1024] = 'X';
  auto opened = open_ntfs_volume(test::window_of(disk));
  ASSERT_TRUE(opened);
  EXPECT_TRUE(opened->fallbacks.empty());
  std::vector<std::pair<uint64_t, uint64_t>> events;
  auto scan = read_mft_entries(opened->volume, [&](std::string_view stage, uint64_t done, uint64_t total, uint64_t) {
    EXPECT_EQ(stage, "files");
    events.emplace_back(done, total);
  });
  ASSERT_TRUE(scan);
  EXPECT_EQ(scan->damaged, 1u);
  EXPECT_EQ(events, (std::vector<std::pair<uint64_t, uint64_t>>{{0, 10'000}, {10'000, 10'000}}));

  // A claimed size of 2^50 bytes is cut to the 64 records the run holds.
  auto huge = volume_image(64, 1ull << 50);
  auto hv = open_ntfs_volume(test::window_of(huge));
  ASSERT_TRUE(hv);
  uint64_t last_total = 0;
  auto hs = read_mft_entries(hv->volume, [&](std::string_view, uint64_t, uint64_t total, uint64_t) { last_total = total; });
  ASSERT_TRUE(hs);
  EXPECT_EQ(last_total, 64u);
  EXPECT_EQ(hs->entries.size(), 64u);
}

// A data size no volume can hold is damage: it is cut to the bytes the runs allocate (their
// allocated clusters counted up to the volume's length), counted incomplete, and the bytes
// before the cut are delivered as before. Sparse runs are no damage, whatever their length.
TEST(NtfsListing, DataSizesBeyondWhatTheVolumeHoldsAreCut) {
  auto disk = volume_image(64, 64 * 1024);
  disk.resize(128 * 4096);
  const uint64_t volume = disk.size();
  auto file = [&](uint64_t r, const char16_t* name, std::vector<uint8_t> runs, uint64_t size) {
    auto fn = test::resident_attr(kAttrFileName, test::file_name_value(5, 5, name, 1));
    auto rec = test::file_record(1, 1, 0, {fn, test::nonresident_attr(kAttrData, runs, 0, size, size)});
    std::copy(rec.begin(), rec.end(), disk.begin() + static_cast<std::ptrdiff_t>(4 * 4096 + r * 1024));
  };
  file(30, u"claims 2^63", {0x11, 70, 40}, 1ull << 63);                   // 280 KiB allocated
  file(31, u"sparse", {0x02, 0xE8, 0x03, 0x11, 1, 110}, 1001 * 4096);      // larger than the volume
  file(32, u"run past the end", {0x16, 0, 0, 0, 0, 0, 1, 120}, 1ull << 52);  // 2^40 clusters
  file(33, u"sound", {0x11, 3, 111}, 10000);
  std::fill(disk.begin() + 40 * 4096, disk.begin() + 110 * 4096, 'A');
  auto opened = open_ntfs_volume(test::window_of(disk));
  ASSERT_TRUE(opened);
  for (unsigned workers : {0u, 2u}) {
    auto scan = read_mft_entries(opened->volume, nullptr, MftReadOptions{workers, 1});
    ASSERT_TRUE(scan);
    VolumeListing l = build_ntfs_listing(std::move(scan->entries), kOptions);
    EXPECT_EQ(l.incomplete, 2u);
    std::map<uint64_t, uint64_t> sizes;
    for (const ListingEntry& e : l.entries) sizes[e.id] = e.size;
    EXPECT_EQ(sizes[30], 70u * 4096);
    EXPECT_EQ(sizes[31], 1001u * 4096);
    EXPECT_EQ(sizes[32], volume);
    EXPECT_EQ(sizes[33], 10000u);
    for (const ListingEntry& e : l.entries) {
      if (e.id != 30 && e.id != 32) continue;
      test::CollectSink sink;
      ASSERT_TRUE(opened->volume.read_entry_data(e.data(), sink));
      ASSERT_EQ(sink.bytes.size(), e.size);
      const auto want = e.id == 30 ? 'A' : '\0';
      EXPECT_EQ(static_cast<uint64_t>(std::count(sink.bytes.begin(), sink.bytes.end(), want)), e.size);
    }
  }
}

// Resident values longer than a few bytes stay in their MFT records and are read back from
// there when a file's bytes are asked for: exactly the value, also across a stride end whose
// bytes the fixup restores; a record that no longer passes its checks is an error, not other
// bytes. An $MFT that is not laid out plainly keeps every value in the listing.
TEST(NtfsEntryReader, ResidentValuesAreReadBackFromTheirRecords) {
  auto disk = volume_image(64, 64 * 1024);
  struct Case {
    uint64_t record;
    size_t size;
    bool in_place;
  } cases[] = {
      {30, 600, true},  // across the stride end at 510
      {31, 17, true},
      {32, 16, false},  // no longer than its place would be
      {33, 0, false},
  };
  auto value_of = [](const Case& c) {
    std::vector<uint8_t> v(c.size);
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i * 7 + c.record);
    return v;
  };
  for (const Case& c : cases) {
    auto fn = test::resident_attr(kAttrFileName, test::file_name_value(5, 5, u"r" + std::u16string(1, static_cast<char16_t>(u'0' + c.record % 10)), 1));
    auto rec = test::file_record(1, 1, 0, {fn, test::resident_attr(kAttrData, value_of(c))});
    std::copy(rec.begin(), rec.end(), disk.begin() + static_cast<std::ptrdiff_t>(4 * 4096 + c.record * 1024));
  }
  auto opened = open_ntfs_volume(test::window_of(disk));
  ASSERT_TRUE(opened);
  auto damaged_disk = disk;
  damaged_disk[4 * 4096 + 30 * 1024 + 510] ^= 1;  // record 30's stride end no longer matches
  auto damaged = open_ntfs_volume(test::window_of(damaged_disk));
  ASSERT_TRUE(damaged);
  for (unsigned workers : {0u, 2u}) {
    auto scan = read_mft_entries(opened->volume, nullptr, MftReadOptions{workers, 1});
    ASSERT_TRUE(scan);
    VolumeListing l = build_ntfs_listing(std::move(scan->entries), kOptions);
    for (const Case& c : cases) {
      const ListingEntry* e = nullptr;
      for (const ListingEntry& x : l.entries)
        if (x.id == c.record) e = &x;
      ASSERT_TRUE(e) << c.record;
      EXPECT_EQ(e->size, c.size) << c.record;
      const auto attrs = std::get<NtfsAttributesData>(e->data()).attrs;
      ASSERT_EQ(attrs.size(), 1u) << c.record;
      EXPECT_EQ(attrs[0].resident()->place.has_value(), c.in_place) << c.record;
      test::CollectSink sink;
      ASSERT_TRUE(opened->volume.read_entry_data(e->data(), sink)) << c.record;
      EXPECT_EQ(sink.bytes, value_of(c)) << c.record;
      test::CollectSink other;
      auto r = damaged->volume.read_entry_data(e->data(), other);
      EXPECT_EQ(r.has_value(), c.record != 30) << c.record;
      if (!r) {
        EXPECT_EQ(r.error().kind, IoKind::InvalidData);
      }
    }
  }
  // The same volume with a compressed $MFT (which no sound volume has) is streamed, not read
  // record by record: its values are kept.
  auto runs = std::vector<uint8_t>{0x12, 0, 0, 4};
  test::put16(runs, 1, 16);
  auto rec0 = test::file_record(1, 1, 0, {test::nonresident_attr(kAttrData, runs, 0, 64 * 1024, 64 * 1024, kAttrFlagCompressed, 0)});
  std::copy(rec0.begin(), rec0.end(), disk.begin() + 4 * 4096);
  auto streamed = open_ntfs_volume(test::window_of(disk));
  ASSERT_TRUE(streamed);
  auto scan = read_mft_entries(streamed->volume, nullptr);
  ASSERT_TRUE(scan);
  const MftEntry* e = scan->entries.find(30);
  ASSERT_TRUE(e);
  EXPECT_EQ(unpack_attributes(e->data), (std::vector<NtfsAttribute>{[&] {
              NtfsAttribute a;
              a.type_code = kAttrData;
              a.content = ResidentContent{value_of(cases[0])};
              return a;
            }()}));
}

// An $MFT run claiming 2^40 clusters is read as far as the volume goes: the records at its
// start are listed as on the sound volume, on one thread and by worker threads.
TEST(NtfsMftStream, AnMftRunPastTheVolumeIsReadToTheVolumesEnd) {
  auto sound = volume_image(600, 600 * 1024);
  auto hostile = sound;
  for (size_t mirror : {2, 4}) {
    // The $DATA run list of record 0, at 56 (the attribute) + 64: 0x12 with two length bytes.
    const size_t runs = mirror * 4096 + 56 + 64;
    ASSERT_EQ(hostile[runs], 0x12);
    const uint8_t claim[] = {0x16, 0, 0, 0, 0, 0, 1, 4};
    std::copy(std::begin(claim), std::end(claim), hostile.begin() + static_cast<std::ptrdiff_t>(runs));
  }
  auto names = [](const std::vector<uint8_t>& disk, unsigned workers) {
    auto opened = open_ntfs_volume(test::window_of(disk));
    EXPECT_TRUE(opened);
    std::map<uint64_t, std::optional<std::string>> out;
    if (!opened) return out;
    auto scan = read_mft_entries(opened->volume, nullptr, MftReadOptions{workers, 16});
    EXPECT_TRUE(scan);
    if (!scan) return out;
    EXPECT_EQ(scan->damaged, 0u);
    for (const MftEntry& e : scan->entries) out[e.record] = e.name;
    return out;
  };
  const auto want = names(sound, 0);
  EXPECT_EQ(want.size(), 600u);
  EXPECT_EQ(names(hostile, 0), want);
  EXPECT_EQ(names(hostile, 2), want);
}

void check_worker_threads(const std::vector<uint8_t>& disk, bool initialized_to_the_end);

// Records read by worker threads in batches fold into exactly the map that one thread builds:
// extension records before and after their base and in other batches, a better name in a
// later record, $STANDARD_INFORMATION in an extension, data parts out of VCN order, damaged,
// empty and ignored records, and a ring of batches that wraps many times.
TEST(NtfsMftStream, WorkerThreadsBuildTheSameMap) {
  using test::file_record;
  using test::resident_attr;
  const uint64_t n = 300;
  auto disk = volume_image(n, n * 1024);
  auto put = [&](uint64_t r, std::vector<uint8_t> rec) {
    std::copy(rec.begin(), rec.end(), disk.begin() + static_cast<std::ptrdiff_t>(4 * 4096 + r * 1024));
  };
  auto fname = [](const char16_t* name, uint8_t ns, uint64_t parent = 5) {
    return resident_attr(kAttrFileName, test::file_name_value(parent, 5, name, ns));
  };
  auto part = [](uint64_t vcn) { return test::nonresident_attr(kAttrData, {0x11, 0x01, 0x20}, vcn, 8192, 8192); };
  put(10, file_record(1, 1, 150, {part(1), fname(u"EXT~1", 2)}));
  put(150, file_record(1, 4, 0, {resident_attr(kAttrStandardInformation, test::std_info(99)), fname(u"base", 2), part(0)}));
  put(151, file_record(1, 1, 150, {resident_attr(kAttrStandardInformation, test::std_info(7)), fname(u"Base name", 1, 30)}));
  put(20, file_record(1, 1, 0, {fname(u"DOS~1", 2)}));
  put(152, file_record(1, 1, 20, {fname(u"posix", 0), fname(u"later", 1)}));
  put(30, file_record(3, 1, 0, {fname(u"folder", 1)}));
  put(40, std::vector<uint8_t>(1024, 0));
  auto damaged = file_record(1, 1, 0, {});
  damaged[1022] ^= 1;
  put(41, damaged);
  put(42, file_record(0, 1, 150, {resident_attr(kAttrData, {9})}));  // an extension not in use
  put(299, file_record(1, 1, 0, {resident_attr(kAttrData, {1, 2, 3})}));

  check_worker_threads(disk, true);

  // The same records in a $MFT of two runs, the second far behind the first, whose last
  // records lie past its initialized size (they read as zeros).
  const uint64_t clusters = n * 1024 / 4096, first = clusters / 2 + 1;
  std::vector<uint8_t> split = disk;
  split.resize(split.size() + 64 * 4096, 0);
  const uint64_t far = split.size() / 4096 - (clusters - first);
  std::copy(disk.begin() + static_cast<std::ptrdiff_t>((4 + first) * 4096),
            disk.begin() + static_cast<std::ptrdiff_t>((4 + clusters) * 4096),
            split.begin() + static_cast<std::ptrdiff_t>(far * 4096));
  std::fill(split.begin() + static_cast<std::ptrdiff_t>((4 + first) * 4096),
            split.begin() + static_cast<std::ptrdiff_t>((4 + clusters) * 4096), 0xEE);
  std::vector<uint8_t> runs = {0x11, static_cast<uint8_t>(first), 4, 0x21, static_cast<uint8_t>(clusters - first), 0, 0};
  test::put16(runs, 5, far - 4);
  auto boot = test::boot_sector(4, 2, split.size() / 512 - 1);
  std::copy(boot.begin(), boot.end(), split.begin());
  auto rec0 = file_record(1, 1, 0, {test::nonresident_attr(kAttrData, runs, 0, n * 1024, (n - 20) * 1024)});
  std::copy(rec0.begin(), rec0.end(), split.begin() + 4 * 4096);
  std::copy(rec0.begin(), rec0.end(), split.begin() + 2 * 4096);
  check_worker_threads(split, false);
}

void check_worker_threads(const std::vector<uint8_t>& disk, bool initialized_to_the_end) {
  auto opened = open_ntfs_volume(test::window_of(disk));
  ASSERT_TRUE(opened);
  auto read = [&](MftReadOptions o) {
    std::vector<uint64_t> progress;
    auto scan = read_mft_entries(opened->volume, [&](std::string_view, uint64_t done, uint64_t, uint64_t) {
      progress.push_back(done);
    }, o);
    EXPECT_TRUE(scan);
    return std::make_pair(std::move(*scan), progress);
  };
  auto [want, want_progress] = read({0, 128});
  EXPECT_EQ(want.damaged, 1u);
  EXPECT_EQ(want.entries.find(299) != nullptr, initialized_to_the_end);
  const MftEntry* base = want.entries.find(150);
  ASSERT_TRUE(base);
  EXPECT_EQ(base->name, "Base name");
  EXPECT_EQ(base->parent, 30u);
  EXPECT_EQ(base->mtime, 7u);
  const std::vector<NtfsAttribute> base_attrs = unpack_attributes(base->data);
  ASSERT_EQ(base_attrs.size(), 2u);
  EXPECT_EQ(base_attrs[0].non_resident()->start_vcn, 0u);
  EXPECT_EQ(want.entries.find(20)->name, "later");
  for (MftReadOptions o : {MftReadOptions{1, 1}, MftReadOptions{3, 7}, MftReadOptions{7, 50}}) {
    auto [got, got_progress] = read(o);
    EXPECT_EQ(got.damaged, want.damaged);
    EXPECT_EQ(got_progress, want_progress);
    ASSERT_EQ(got.entries.size(), want.entries.size());
    auto g = got.entries.begin();
    for (const MftEntry& w : want.entries) {
      EXPECT_EQ(g->record, w.record);
      EXPECT_EQ(g->name, w.name) << w.record;
      EXPECT_EQ(unpack_attributes(g->data), unpack_attributes(w.data)) << w.record;
      EXPECT_EQ(std::tie(g->parent, g->mtime, g->sequence, g->parent_sequence, g->in_use, g->is_dir, g->name_namespace),
                std::tie(w.parent, w.mtime, w.sequence, w.parent_sequence, w.in_use, w.is_dir, w.name_namespace))
          << w.record;
      EXPECT_TRUE(*g == w) << w.record;
      ++g;
    }
  }
}

// Both ways of reading the $MFT: one thread through the stream reader, and worker threads
// over the $MFT's own layout.
const MftReadOptions kBothWays[] = {{0, 128}, {3, 7}};

// A damaged area in the middle of the $MFT ends the scan with the read's error, whichever way
// it is read (on worker threads too, from an image); nothing is made up from the records around
// it.
TEST(NtfsMftStream, AReadErrorInTheMiddleOfTheMftEndsTheScanWithIt) {
  const uint64_t n = 2000;
  auto disk = volume_image(n, n * 1024);
  for (uint64_t at : {n / 2, n - 1})
  for (bool image : {false, true}) {
    auto opened = open_ntfs_volume(test::failing_window(disk, 4 * 4096 + at * 1024 + 100, 1, image));
    ASSERT_TRUE(opened) << at;
    for (MftReadOptions o : kBothWays) {
      uint64_t last_done = 0;
      auto scan = read_mft_entries(opened->volume, [&](std::string_view, uint64_t done, uint64_t, uint64_t) {
        last_done = done;
      }, o);
      ASSERT_FALSE(scan) << at << " " << o.workers;
      EXPECT_EQ(scan.error().os_code, EIO) << at << " " << o.workers;
      EXPECT_LT(last_done, n) << "no end of the scan reported";
    }
  }
}

// The entry reader ends with the read's error wherever the damage lies in a file's data, after
// handing on exactly the bytes before the failed read.
TEST(NtfsEntryReader, AReadErrorInAFilesDataIsReturned) {
  std::vector<uint8_t> disk = test::pattern(64 * 4096, 3);
  auto boot = test::boot_sector(4, 2, disk.size() / 512 - 1);
  std::copy(boot.begin(), boot.end(), disk.begin());
  auto data_attr = [](std::vector<uint8_t> runs, uint64_t size, uint16_t flags = 0, uint16_t unit = 0) {
    auto raw = test::nonresident_attr(kAttrData, std::move(runs), 0, size, size, flags, unit);
    return parse_attributes(test::file_record(1, 1, 0, {raw}));
  };
  struct Case {
    const char* name;
    EntryData data;
    uint64_t bad;  // a damaged byte
    size_t delivered;
  } cases[] = {
      // Two runs: 2 clusters at 20, 3 at 30; the second run is damaged.
      {"plain, second run", NtfsAttributesData{data_attr({0x11, 2, 20, 0x11, 3, 10}, 5 * 4096)}, 31 * 4096 + 7,
       2 * 4096},
      {"plain, first run", NtfsAttributesData{data_attr({0x11, 2, 20, 0x11, 3, 10}, 5 * 4096)}, 20 * 4096, 0},
      // A compression unit of 16 clusters, all allocated (stored as they are), then a second one.
      {"compressed, second unit", NtfsAttributesData{data_attr({0x11, 32, 24}, 32 * 4096, kAttrFlagCompressed, 4)},
       50 * 4096, 16 * 4096},
      {"extents", ExtentsData{{{8 * 4096, 4096}, {12 * 4096, 8192}}, 3 * 4096}, 13 * 4096, 4096},
  };
  for (const auto& c : cases) {
    auto opened_disk = disk;
    // The $MFT for the volume to open: record 0 at cluster 4 with a $DATA of 16 records.
    auto rec0 = test::file_record(1, 1, 0, {test::nonresident_attr(kAttrData, {0x11, 4, 4}, 0, 16 * 1024, 16 * 1024)});
    std::copy(rec0.begin(), rec0.end(), opened_disk.begin() + 4 * 4096);
    auto opened = open_ntfs_volume(test::failing_window(opened_disk, c.bad, 1));
    ASSERT_TRUE(opened) << c.name;
    test::CollectSink sink;
    auto r = opened->volume.read_entry_data(c.data, sink);
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error().os_code, EIO) << c.name;
    EXPECT_EQ(sink.bytes.size(), c.delivered) << c.name;
    auto whole = open_ntfs_volume(test::window_of(opened_disk));
    test::CollectSink all;
    ASSERT_TRUE(whole->volume.read_entry_data(c.data, all)) << c.name;
    EXPECT_TRUE(std::equal(sink.bytes.begin(), sink.bytes.end(), all.bytes.begin())) << c.name;
  }
}

// The records of a volume, in the form the tests compare: the record, its name and its data.
std::vector<std::tuple<uint64_t, std::optional<std::string>, size_t>> summary(const MftMap& m) {
  std::vector<std::tuple<uint64_t, std::optional<std::string>, size_t>> out;
  for (const MftEntry& e : m)
    out.emplace_back(e.record, e.name ? std::optional<std::string>(*e.name) : std::nullopt,
                     unpack_attributes(e.data).size());
  return out;
}

// An $MFT too fragmented for record 0: its second half is described by a $DATA in extension
// record 16, which record 0's attribute list names. Every record of both halves is read.
TEST(NtfsMftStream, AnMftFragmentedBehindAnAttributeList) {
  const uint64_t n = 300, clusters = n * 1024 / 4096, first = 40;
  auto plain = volume_image(n, n * 1024);
  auto plain_opened = open_ntfs_volume(test::window_of(plain));
  ASSERT_TRUE(plain_opened);
  auto want = read_mft_entries(plain_opened->volume, nullptr, {0, 128});
  ASSERT_TRUE(want);

  // The second half moved 100 clusters further; the old place holds garbage.
  std::vector<uint8_t> disk = plain;
  disk.resize(disk.size() + 100 * 4096, 0);
  const uint64_t far = 4 + first + 100;
  std::copy(plain.begin() + static_cast<std::ptrdiff_t>((4 + first) * 4096),
            plain.begin() + static_cast<std::ptrdiff_t>((4 + clusters) * 4096),
            disk.begin() + static_cast<std::ptrdiff_t>(far * 4096));
  std::fill(disk.begin() + static_cast<std::ptrdiff_t>((4 + first) * 4096),
            disk.begin() + static_cast<std::ptrdiff_t>((4 + clusters) * 4096), 0xEE);
  auto boot = test::boot_sector(4, 2, disk.size() / 512 - 1);
  std::copy(boot.begin(), boot.end(), disk.begin());
  auto list_entry = [](uint64_t vcn, uint64_t record) {
    std::vector<uint8_t> e(32, 0);
    test::put32(e, 0, kAttrData);
    test::put16(e, 4, 32);
    e[7] = 26;
    test::put64(e, 8, vcn);
    test::put64(e, 16, record | (uint64_t{1} << 48));
    return e;
  };
  std::vector<uint8_t> list = list_entry(0, 0);
  auto second = list_entry(first, 16);
  list.insert(list.end(), second.begin(), second.end());
  std::vector<uint8_t> head_runs = {0x11, static_cast<uint8_t>(first), 4};
  std::vector<uint8_t> tail_runs = {0x21, static_cast<uint8_t>(clusters - first), 0, 0};
  test::put16(tail_runs, 2, far);
  auto rec0 = test::file_record(1, 1, 0, {test::resident_attr(kAttrAttributeList, list),
                                          test::nonresident_attr(kAttrData, head_runs, 0, n * 1024, n * 1024)});
  auto head = test::nonresident_attr(kAttrData, tail_runs, first, 0, 0);
  test::put64(head, 24, clusters - 1);  // last VCN
  auto rec16 = test::file_record(1, 1, 0, {head});
  test::put64(rec16, 32, uint64_t{1} << 48);  // its base: record 0, sequence 1
  std::copy(rec0.begin(), rec0.end(), disk.begin() + 4 * 4096);
  std::copy(rec0.begin(), rec0.end(), disk.begin() + 2 * 4096);
  std::copy(rec16.begin(), rec16.end(), disk.begin() + 4 * 4096 + 16 * 1024);

  auto opened = open_ntfs_volume(test::window_of(disk));
  ASSERT_TRUE(opened);
  ASSERT_EQ(opened->volume.mft_attrs().size(), 2u);
  EXPECT_EQ(opened->volume.mft_attrs()[1].non_resident()->start_vcn, first);
  for (MftReadOptions o : kBothWays) {
    auto got = read_mft_entries(opened->volume, nullptr, o);
    ASSERT_TRUE(got) << o.workers;
    auto g = summary(got->entries), w = summary(want->entries);
    // Record 16 now holds the $MFT's extension rather than a file.
    std::erase_if(w, [](const auto& t) { return std::get<0>(t) == 16; });
    std::erase_if(g, [](const auto& t) { return std::get<0>(t) == 16; });
    EXPECT_EQ(g, w) << o.workers;
    EXPECT_TRUE(got->entries.contains(n - 1)) << o.workers;
  }
}

// Records that straddle two read pieces: fed in pieces of every awkward size the chunker
// gives the same records; and a volume of 512-byte clusters whose $MFT runs are an odd number
// of clusters long, so that records straddle runs, reads as the same volume in one run.
TEST(NtfsMftStream, RecordsStraddlingReadPieces) {
  const uint64_t n = 64;
  auto disk = volume_image(n, n * 1024);
  auto whole = open_ntfs_volume(test::window_of(disk));
  ASSERT_TRUE(whole);
  auto want = read_mft_entries(whole->volume, nullptr, {0, 128});
  ASSERT_TRUE(want);
  Bytes stream(disk.data() + 4 * 4096, n * 1024);
  for (size_t piece : {1u, 700u, 1023u, 1025u, 3000u}) {
    MftChunker chunker(1024, n, nullptr);
    for (size_t at = 0; at < stream.size(); at += piece)
      ASSERT_TRUE(chunker.write(stream.subspan(at, std::min(piece, stream.size() - at))));
    chunker.visitor().entries.finish();
    EXPECT_EQ(summary(chunker.visitor().entries), summary(want->entries)) << piece;
    EXPECT_EQ(chunker.visitor().damaged, want->damaged) << piece;
  }

  // 512-byte clusters: the $MFT (128 clusters) in runs of 3, 61 and 64 clusters, the last two
  // placed elsewhere.
  std::vector<uint8_t> small = disk;
  small[13] = 1;  // sectors per cluster
  const uint64_t mft = 4 * 4096;  // byte offset, now cluster 32
  small.resize(small.size() + 256 * 512, 0);
  const uint64_t second = disk.size() / 512 + 8, third = second + 100;
  std::copy(disk.begin() + static_cast<std::ptrdiff_t>(mft + 3 * 512), disk.begin() + static_cast<std::ptrdiff_t>(mft + 64 * 512),
            small.begin() + static_cast<std::ptrdiff_t>(second * 512));
  std::copy(disk.begin() + static_cast<std::ptrdiff_t>(mft + 64 * 512), disk.begin() + static_cast<std::ptrdiff_t>(mft + 128 * 512),
            small.begin() + static_cast<std::ptrdiff_t>(third * 512));
  std::fill(small.begin() + static_cast<std::ptrdiff_t>(mft + 3 * 512), small.begin() + static_cast<std::ptrdiff_t>(mft + 128 * 512), 0xEE);
  test::put64(small, 40, small.size() / 512 - 1);
  test::put64(small, 48, 32);
  test::put64(small, 56, 16);
  std::vector<uint8_t> runs = {0x11, 3, 32, 0x21, 61, 0, 0, 0x11, 64, 100};
  test::put16(runs, 5, second - 32);
  auto rec0 = test::file_record(1, 1, 0, {test::nonresident_attr(kAttrData, runs, 0, n * 1024, n * 1024)});
  // Record 0 and its mirror are whole in the first run and at cluster 16.
  std::copy(rec0.begin(), rec0.end(), small.begin() + static_cast<std::ptrdiff_t>(mft));
  std::copy(rec0.begin(), rec0.end(), small.begin() + 16 * 512);
  auto opened = open_ntfs_volume(test::window_of(small));
  ASSERT_TRUE(opened);
  ASSERT_EQ(opened->volume.boot().cluster_size, 512u);
  for (MftReadOptions o : {MftReadOptions{0, 128}, MftReadOptions{2, 4}}) {
    auto got = read_mft_entries(opened->volume, nullptr, o);
    ASSERT_TRUE(got) << o.workers;
    EXPECT_EQ(summary(got->entries), summary(want->entries)) << o.workers;
    EXPECT_EQ(got->damaged, want->damaged) << o.workers;
  }
}

TEST(NtfsMftStream, AnAttributeListOverOneMebibyteIsNotRead) {
  auto list = test::nonresident_attr(kAttrAttributeList, {0x11, 0x01, 0x06}, 0, 2ull << 20, 2ull << 20);
  auto disk = volume_image(16, 16 * 1024, list);
  auto opened = open_ntfs_volume(test::window_of(disk));
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->volume.mft_attrs().size(), 1u);
}

TEST(NtfsMftStream, VolumesThatCannotBeOpened) {
  auto too_small = volume_image(16, 512);
  EXPECT_FALSE(open_ntfs_volume(test::window_of(too_small)));
  auto no_boot = volume_image(16, 16 * 1024);
  std::fill(no_boot.begin(), no_boot.begin() + 512, 0);
  EXPECT_FALSE(open_ntfs_volume(test::window_of(no_boot))) << "no backup at the end either";
}

TEST(NtfsPriorityAreas, DiskEnds) {
  EXPECT_EQ(plan_metadata_areas(MemorySource(std::vector<uint8_t>(512 << 10, 0))),
            (std::vector<Extent>{{0, 512 << 10}}));
  EXPECT_EQ(plan_metadata_areas(MemorySource(std::vector<uint8_t>(1 << 20, 0))), (std::vector<Extent>{{0, 1 << 20}}));
  EXPECT_EQ(plan_metadata_areas(MemorySource(std::vector<uint8_t>(3 << 20, 0))),
            (std::vector<Extent>{{0, 1 << 20}, {2 << 20, 1 << 20}}));
}

TEST(NtfsPriorityAreas, MftRunsOfAWholeSourceVolume) {
  auto disk = volume_image(64, 64 * 1024);
  auto areas = plan_metadata_areas(MemorySource(disk));
  ASSERT_EQ(areas.size(), 4u);
  EXPECT_EQ(areas[0], (Extent{0, disk.size()}));
  EXPECT_EQ(areas[1], (Extent{0, 65536}));
  EXPECT_EQ(areas[2], (Extent{disk.size() - 4096, 4096}));
  EXPECT_EQ(areas[3], (Extent{4 * 4096, 16 * 4096}));
}

}  // namespace
}  // namespace dm
