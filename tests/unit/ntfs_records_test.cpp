/*
 * Tests the NTFS record layer, layer by layer: boot sector geometry, update-sequence fixup, the
 * attribute walk, UTF-16 names, run-list decoding and its assembly from parts, attribute lists,
 * LZNT1 decompression, and the streaming of attribute data into a sink. Records and boot sectors
 * come from the builder helpers, while part makes a non-resident $DATA attribute that starts at a
 * given VCN. The run-list, extent and stream tests all share that helper, so a file split over
 * extension records is modelled as several parts.
 */
#include <gtest/gtest.h>

#include "engine/ntfs/attribute_list.hpp"
#include "engine/ntfs/attributes.hpp"
#include "engine/ntfs/boot.hpp"
#include "engine/ntfs/fixup.hpp"
#include "engine/ntfs/lznt1.hpp"
#include "engine/ntfs/run_list.hpp"
#include "engine/ntfs/runs_to_extents.hpp"
#include "engine/ntfs/stream.hpp"
#include "ntfs_builder.hpp"
#include "test_support.hpp"

namespace dm {
namespace {

using test::put16;
using test::put64;

TEST(NtfsBoot, GeometryFromTheSizeBytes) {
  struct Case {
    const char* what;
    uint16_t bps;
    uint8_t spc;
    uint8_t rec;
    // A size byte of 0x80 or above is a negative power of two. For sectors per cluster, 0xF8 is
    // -8, so 2^8 sectors of 512 bytes make 128 KiB. For clusters per record, 0xF6 is -10, which
    // means 2^10 = 1024 bytes.
    std::optional<std::pair<uint64_t, uint64_t>> want;  // cluster size, record size
  } cases[] = {
      {"0xF8 sectors per cluster is 2^8", 512, 0xF8, 0xF6, {{128 << 10, 1024}}},
      {"3 sectors per cluster is no power of two", 512, 3, 0xF6, std::nullopt},
      {"0xF6 clusters per record is 1 KiB", 512, 8, 0xF6, {{4096, 1024}}},
      {"0 clusters per record is refused", 512, 8, 0, std::nullopt},
      {"one 4 KiB cluster per record", 512, 8, 1, {{4096, 4096}}},
      {"clusters over 2 MiB are refused", 512, 0xF0, 0xF6, std::nullopt},
      {"a cluster size that overflows is refused", 4096, 0x81, 0xF6, std::nullopt},
      {"zero sectors per cluster", 512, 0, 0xF6, std::nullopt},
      {"1000-byte sectors", 1000, 8, 0xF6, std::nullopt},
      {"records over 64 KiB", 4096, 128, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    // Every accepted case must keep the builder's $MFT cluster 4 and mirror cluster 8.
    auto s = test::boot_sector(4, 8, 1000);
    // The bytes per sector are at offset 11, the sectors per cluster at 13 and the clusters per
    // record at 64.
    put16(s, 11, c.bps);
    s[13] = c.spc;
    s[64] = c.rec;
    auto b = parse_ntfs_boot(s);
    ASSERT_EQ(b.has_value(), c.want.has_value()) << c.what;
    if (b) {
      EXPECT_EQ(b->cluster_size, c.want->first) << c.what;
      EXPECT_EQ(b->record_size, c.want->second) << c.what;
      EXPECT_EQ(b->mft_lcn, 4u);
      EXPECT_EQ(b->mftmirr_lcn, 8u);
    }
  }
  auto s = test::boot_sector(4, 8, 1000);
  // Offset 3 starts the OEM id, so changing its first byte breaks the NTFS signature.
  s[3] = 'X';
  EXPECT_FALSE(parse_ntfs_boot(s));
  // One byte short of a 512-byte sector is refused.
  EXPECT_FALSE(parse_ntfs_boot(Bytes(s.data(), 511)));
}

TEST(NtfsFixup, RestoresEveryStrideEndOrRefusesTheRecord) {
  auto r = test::file_record(1, 1, 0, {});
  r[510] = 0xAB;  // the real bytes are in the array
  // These are the saved words for the two 512-byte strides, and the fixup writes them back to each
  // stride's last two bytes.
  put16(r, 50, 0x1234);
  put16(r, 52, 0x5678);
  put16(r, 510, 7);
  auto fixed = r;
  ASSERT_TRUE(apply_fixup(fixed));
  EXPECT_EQ(le16(fixed, 510), 0x1234u);
  EXPECT_EQ(le16(fixed, 1022), 0x5678u);

  auto bad = r;
  // The second stride's end no longer matches the sequence number, so the record is refused.
  bad[1022] = 0;
  EXPECT_FALSE(apply_fixup(bad));
  EXPECT_EQ(bad, [&] { auto c = r; c[1022] = 0; return c; }()) << "a refused record is left as it was";

  // A 4 KiB record whose array has only 3 entries: the first two strides only.
  std::vector<uint8_t> big(4096, 0);
  std::copy(r.begin(), r.end(), big.begin());
  big[2046] = 0x99;
  ASSERT_TRUE(apply_fixup(big));
  EXPECT_EQ(big[2046], 0x99);

  auto zero_count = r;
  // The array count at offset 6 is zero.
  put16(zero_count, 6, 0);
  EXPECT_FALSE(apply_fixup(zero_count));
  auto past_end = r;
  // An array offset of 1020 runs past the end of the 1024-byte record.
  put16(past_end, 4, 1020);
  EXPECT_FALSE(apply_fixup(past_end));
}

TEST(NtfsAttributes, WalkStopsAtTheFirstMalformedHeader) {
  auto name = test::resident_attr(kAttrFileName, test::file_name_value(5, 5, u"a.txt", 1));
  // Run header 0x21 means 1 length byte (0x10, 16 clusters) and 2 offset bytes (0x1000, LCN 4096).
  auto data = test::nonresident_attr(kAttrData, {0x21, 0x10, 0x00, 0x10}, 0, 65536, 65536);
  auto rec = test::file_record(1, 1, 0, {name, data});
  ASSERT_TRUE(apply_fixup(rec));
  auto attrs = parse_attributes(rec);
  ASSERT_EQ(attrs.size(), 2u);
  EXPECT_EQ(attrs[0].type_code, kAttrFileName);
  EXPECT_EQ(attrs[1].non_resident()->runs, (std::vector<DataRun>{{1, 4096, 16}}));
  EXPECT_EQ(attrs[1].non_resident()->data_size, 65536u);

  std::vector<uint8_t> short_len(16, 0);
  test::put32(short_len, 0, kAttrData);
  // A length of 8 is shorter than any attribute header.
  test::put32(short_len, 4, 8);
  auto r2 = test::file_record(1, 1, 0, {name, short_len});
  ASSERT_TRUE(apply_fixup(r2));
  EXPECT_EQ(parse_attributes(r2).size(), 1u) << "length 8 ends the walk";

  auto nr48 = test::nonresident_attr(kAttrData, {}, 0, 0, 0);
  nr48.resize(48);
  // This non-resident header is cut to 48 bytes, with its run list at 40 inside it.
  test::put32(nr48, 4, 48);
  test::put16(nr48, 32, 40);
  auto r3 = test::file_record(1, 1, 0, {name, nr48});
  ASSERT_TRUE(apply_fixup(r3));
  EXPECT_EQ(parse_attributes(r3).size(), 1u) << "a 48-byte non-resident header is dropped";

  auto named = test::resident_attr(kAttrData, {1, 2}, u"Zone.Identifier");
  auto r4 = test::file_record(1, 1, 0, {named});
  ASSERT_TRUE(apply_fixup(r4));
  EXPECT_EQ(parse_attributes(r4).at(0).name, "Zone.Identifier");
}

TEST(NtfsAttributes, Utf16NamesWithSurrogates) {
  // The surrogate pair becomes one four-byte UTF-8 character. The high surrogate that has no
  // partner becomes U+FFFD, and the odd last byte is dropped.
  std::vector<uint8_t> b = {'a', 0, 0x3D, 0xD8, 0x00, 0xDE, 0x00, 0xD8, 'z', 0, 7};
  EXPECT_EQ(decode_utf16_name(b), "a\xF0\x9F\x98\x80\xEF\xBF\xBDz");
}

TEST(NtfsAttributes, SortByStartVcnIsStable) {
  auto nr = [](uint64_t vcn) {
    NtfsAttribute a;
    a.content = NonResidentContent{{}, vcn, 0, 0, 0};
    return a;
  };
  NtfsAttribute res;
  res.content = ResidentContent{};
  // A resident attribute sorts as VCN 0, so stability keeps it next to nr(0) in its original order
  // in both vectors.
  std::vector<NtfsAttribute> a = {nr(8), res, nr(0)};
  sort_attributes_by_vcn(a);
  EXPECT_EQ(a, (std::vector<NtfsAttribute>{res, nr(0), nr(8)}));
  std::vector<NtfsAttribute> b = {nr(0), nr(8), res};
  sort_attributes_by_vcn(b);
  EXPECT_EQ(b, (std::vector<NtfsAttribute>{nr(0), res, nr(8)}));
}

TEST(NtfsRunList, DecodesRunsAndStopsAtABadOne) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::vector<DataRun> want;
  } cases[] = {
      {"allocated, sparse, one cluster back",
       {0x21, 0x10, 0x00, 0x10, 0x01, 0x08, 0x11, 0x04, 0xFF, 0x00},
       {{1, 4096, 16}, {0, 0, 8}, {1, 4095, 4}}},
      {"offsets summing below zero", {0x11, 0x02, 0x05, 0x11, 0x02, 0xF0}, {{1, 5, 2}}},
      {"length size 0", {0x11, 0x02, 0x05, 0x10, 0x05}, {{1, 5, 2}}},
      {"header 0x90 and above", {0x11, 0x02, 0x05, 0x91, 0x01}, {{1, 5, 2}}},
      {"run cut by the end", {0x11, 0x02, 0x05, 0x22, 0x01}, {{1, 5, 2}}},
      {"eight-byte offset", {0x81, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, {{1, INT64_MAX, 1}}},
  };
  // The header's low nibble counts the length bytes and its high nibble the offset bytes, and
  // offsets add up from the previous run. In the first case, 0x21 gives 16 clusters at 4096. Then
  // 0x01 gives 8 sparse clusters with no offset. Then 0x11 with offset 0xFF (-1) gives 4 clusters
  // at 4095, and 0x00 ends the list. In the other cases, a run that is bad, negative or cut off
  // ends the list but keeps the runs before it.
  for (const Case& c : cases) EXPECT_EQ(decode_run_list(c.bytes), c.want) << c.what;
}

NtfsAttribute part(uint64_t vcn, std::vector<DataRun> runs, uint64_t size = 0) {
  NtfsAttribute a;
  a.type_code = kAttrData;
  // Both sizes are set to size.
  a.content = NonResidentContent{std::move(runs), vcn, size, size, 0};
  return a;
}

TEST(NtfsRunList, PartsArePlacedByTheirStartVcn) {
  EXPECT_EQ(collect_nonresident_runs({part(0, {{1, 100, 4}}), part(4, {{1, 200, 2}})}),
            (std::vector<DataRun>{{1, 100, 4}, {1, 200, 2}}));
  // The first part ends at VCN 4, so a sparse run of 6 fills VCNs 4-9 up to the part at VCN 10.
  EXPECT_EQ(collect_nonresident_runs({part(0, {{1, 100, 4}}), part(10, {{1, 200, 2}})}),
            (std::vector<DataRun>{{1, 100, 4}, {0, 0, 6}, {1, 200, 2}}))
      << "a missing extension record leaves a sparse gap";
  // The second part at VCN 0 covers ground already placed.
  EXPECT_EQ(collect_nonresident_runs({part(0, {{1, 100, 4}}), part(0, {{1, 300, 4}}), part(4, {{1, 200, 2}})}),
            (std::vector<DataRun>{{1, 100, 4}, {1, 200, 2}}))
      << "a duplicate part is dropped";
  // The part at VCN 2 overlaps VCNs 2-3, so its first two clusters are skipped, leaving LCN 302
  // for 2 clusters.
  EXPECT_EQ(collect_nonresident_runs({part(0, {{1, 100, 4}}), part(2, {{1, 300, 4}})}),
            (std::vector<DataRun>{{1, 100, 4}, {1, 302, 2}}))
      << "an overlapping part keeps only what lies beyond";
}

TEST(NtfsRunList, ExtentsKeepTheirPlaceWhenAPartIsMissing) {
  // VCNs 0-3 and 10-11 are known, 4-9 lie in a lost extension record.
  EntryData whole = NtfsAttributesData{{part(0, {{1, 100, 4}}, 12 * 4096), part(10, {{1, 200, 2}})}};
  // Extents are in bytes. The sparse gap over VCNs 4-9 gives no extent, and the part at VCN 10
  // keeps its own offset.
  EXPECT_EQ(ntfs_runs_to_extents(4096, whole),
            (std::vector<Extent>{{100 * 4096, 4 * 4096}, {200 * 4096, 2 * 4096}}));
  // With 8 clusters of data, the part at VCN 10 lies past the end and must not be pulled in.
  EntryData cut = NtfsAttributesData{{part(0, {{1, 100, 4}}, 8 * 4096), part(10, {{1, 200, 2}})}};
  // 8 clusters of data end at VCN 8, before the part at VCN 10.
  EXPECT_EQ(ntfs_runs_to_extents(4096, cut), (std::vector<Extent>{{100 * 4096, 4 * 4096}}));
}

TEST(NtfsAttributeList, DistinctDataRecordsAscending) {
  std::vector<uint8_t> list;
  // The record references carry sequence 3 in the top bits. The result keeps each $DATA record
  // once, in ascending order, leaves out record 0 and ignores the $FILE_NAME entry.
  for (uint64_t r : {40, 12, 40, 0}) {
    std::vector<uint8_t> e(32, 0);
    test::put32(e, 0, kAttrData);
    put16(e, 4, 32);
    put64(e, 16, r | (uint64_t{3} << 48));
    list.insert(list.end(), e.begin(), e.end());
  }
  std::vector<uint8_t> other(32, 0);
  test::put32(other, 0, kAttrFileName);
  put16(other, 4, 32);
  put64(other, 16, 77);
  list.insert(list.end(), other.begin(), other.end());
  EXPECT_EQ(attribute_list_records(list), (std::vector<uint64_t>{12, 40}));
}

TEST(NtfsLznt1, ChunksTokensAndMalformedInput) {
  // "abc" then a back-reference of 9 bytes at displacement 3: "abcabcabcabc".
  std::vector<uint8_t> compressed = {0x00, 0xB0, 0x08, 'a', 'b', 'c', 0x06, 0x20};
  // The chunk header is 0xB000 plus the chunk length minus 3, here 0xB005. Flag byte 0x08 makes
  // three literals and then a reference. At output position 3, 0x2006 splits into 4 displacement
  // bits (0x2 + 1 = 3) and 12 length bits (0x006 + 3 = 9), which gives "abc" plus 9 repeated
  // bytes.
  put16(compressed, 0, 0xB000 | (compressed.size() - 3));
  auto out = lznt1_decompress(compressed, 100);
  EXPECT_EQ(std::string(out.begin(), out.end()), "abcabcabcabc");
  EXPECT_EQ(lznt1_decompress(compressed, 5).size(), 5u) << "cut at the limit";

  // Header 0x3002 has no compressed bit, so the 3 bytes after it are copied as they are.
  std::vector<uint8_t> stored = {0x02, 0x30, 'x', 'y', 'z'};
  out = lznt1_decompress(stored, 100);
  EXPECT_EQ(std::string(out.begin(), out.end()), "xyz");

  // Flag bit 0 makes the first token a reference, but there is no output yet for it to point back
  // into.
  std::vector<uint8_t> starts_with_ref = {0x03, 0xB0, 0x01, 0x00, 0x10};
  EXPECT_TRUE(lznt1_decompress(starts_with_ref, 100).empty());
  // After the literal 'a', 0x5000 points 6 bytes back into an output of 1 byte.
  std::vector<uint8_t> too_far = {0x05, 0xB0, 0x02, 'a', 0x00, 0x50};
  out = lznt1_decompress(too_far, 100);
  EXPECT_EQ(std::string(out.begin(), out.end()), "a") << "a displacement past the output ends it";
  // Header 0xB040 claims 67 bytes, but the input ends after 'a' and 'b'.
  std::vector<uint8_t> cut = {0x40, 0xB0, 0x00, 'a', 'b'};
  out = lznt1_decompress(cut, 100);
  EXPECT_EQ(std::string(out.begin(), out.end()), "ab") << "a chunk past the input's end is cut";
}

TEST(NtfsStream, PlainResidentAndSparseData) {
  const uint64_t cs = 4096;
  auto disk = test::pattern(64 * cs);
  MemorySource src(disk);

  NtfsAttribute res;
  // Resident data goes to the sink as a single 700-byte piece.
  res.content = ResidentContent{std::vector<uint8_t>(700, 'r')};
  test::CollectSink p;
  ASSERT_TRUE(stream_attribute_data(src, cs, {res}, p));
  EXPECT_EQ(p.got.size(), 1u);
  EXPECT_EQ(p.got[0].size(), 700u);

  NtfsAttribute partial = part(0, {{1, 2, 3}}, 10000);
  // Only the first 4096 bytes are read from cluster 2. The bytes up to the data size of 10000 are
  // zeros.
  std::get<NonResidentContent>(partial.content).initialized_size = 4096;
  test::CollectSink q;
  ASSERT_TRUE(stream_attribute_data(src, cs, {partial}, q));
  auto all = q.bytes;
  ASSERT_EQ(all.size(), 10000u);
  EXPECT_TRUE(std::equal(all.begin(), all.begin() + 4096, disk.begin() + 2 * cs));
  EXPECT_TRUE(std::all_of(all.begin() + 4096, all.end(), [](uint8_t b) { return b == 0; }));

  test::CollectSink s;
  // The runs are 1 cluster at LCN 1, then 2 sparse clusters that read as zeros, then 1 cluster at
  // LCN 10.
  ASSERT_TRUE(stream_attribute_data(src, cs, {part(0, {{1, 1, 1}, {0, 0, 2}, {1, 10, 1}}, 4 * cs)}, s));
  all = s.bytes;
  ASSERT_EQ(all.size(), 4 * cs);
  EXPECT_TRUE(std::equal(all.begin(), all.begin() + cs, disk.begin() + cs));
  EXPECT_TRUE(std::all_of(all.begin() + cs, all.begin() + 3 * cs, [](uint8_t b) { return b == 0; }));
  EXPECT_TRUE(std::equal(all.begin() + 3 * cs, all.end(), disk.begin() + 10 * cs));

  // A lost middle part: the last part's bytes stay at their own offset, zeros before them.
  test::CollectSink gap;
  // The first part covers VCN 0 only, so VCN 1 is zeros and the part at VCN 2 lands at 2 * cs.
  ASSERT_TRUE(stream_attribute_data(src, cs, {part(0, {{1, 1, 1}}, 3 * cs), part(2, {{1, 10, 1}})}, gap));
  all = gap.bytes;
  ASSERT_EQ(all.size(), 3 * cs);
  EXPECT_TRUE(std::equal(all.begin(), all.begin() + cs, disk.begin() + cs));
  EXPECT_TRUE(std::all_of(all.begin() + cs, all.begin() + 2 * cs, [](uint8_t b) { return b == 0; }));
  EXPECT_TRUE(std::equal(all.begin() + 2 * cs, all.end(), disk.begin() + 10 * cs));

  test::CollectSink none;
  // An empty attribute list still succeeds, and the sink receives nothing.
  ASSERT_TRUE(stream_attribute_data(src, cs, {}, none));
  EXPECT_TRUE(none.got.empty());
}

TEST(NtfsStream, PiecesOfAtMost8MiBAndSinkErrors) {
  MemorySource src(std::vector<uint8_t>(1 << 20, 1));
  const uint64_t size = 20ull << 20;
  test::CollectSink p;
  // 20 MiB is sent in pieces of 8, 8 and 4 MiB.
  ASSERT_TRUE(stream_attribute_data(src, 4096, {part(0, {{1, 0, size / 4096}}, size)}, p));
  ASSERT_EQ(p.got.size(), 3u);
  EXPECT_EQ(p.got[0].size(), 8u << 20);
  EXPECT_EQ(p.got[1].size(), 8u << 20);
  EXPECT_EQ(p.got[2].size(), 4u << 20);

  test::CollectSink failing;
  // The sink refuses its second piece. The sink's own error is returned, and only the first piece
  // was taken.
  failing.fail_at = 2;
  auto r = stream_attribute_data(src, 4096, {part(0, {{1, 0, size / 4096}}, size)}, failing);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "sink full");
  EXPECT_EQ(failing.got.size(), 1u);
}

TEST(NtfsStream, CompressedUnits) {
  const uint64_t cs = 512;
  std::vector<uint8_t> disk(64 * cs, 0);
  // Cluster 4 holds one compressed chunk of "abc" repeated.
  std::vector<uint8_t> chunk = {0x00, 0xB0, 0x08, 'a', 'b', 'c', 0xFF, 0x2F};
  // Here the reference 0x2FFF copies 4098 bytes after "abc".
  put16(chunk, 0, 0xB000 | (chunk.size() - 3));
  std::copy(chunk.begin(), chunk.end(), disk.begin() + 4 * cs);
  // Clusters 32-47 hold a pattern that is checked as a raw copy.
  for (size_t i = 0; i < 16 * cs; ++i) disk[32 * cs + i] = static_cast<uint8_t>(i % 7);
  MemorySource src(disk);
  auto compressed = [](std::vector<DataRun> runs, uint64_t size, uint16_t unit) {
    NtfsAttribute a = part(0, std::move(runs), size);
    a.flags = kAttrFlagCompressed;
    std::get<NonResidentContent>(a.content).compression_unit = unit;
    return a;
  };
  // A compression unit value of 4 means 2^4 = 16 clusters, so 8192 bytes per unit here.
  const uint64_t unit = 16 * cs;
  test::CollectSink p;
  // The first unit has 5 allocated and 11 sparse clusters, so it is decompressed. The second has
  // 16 allocated clusters, so it is stored as it is. The third is all sparse, so it is zeros.
  ASSERT_TRUE(stream_attribute_data(
      src, cs, {compressed({{1, 4, 5}, {0, 0, 11}, {1, 32, 16}, {0, 0, 16}}, 3 * unit, 4)}, p));
  ASSERT_EQ(p.got.size(), 3u);
  EXPECT_EQ(p.got[0].size(), unit);
  EXPECT_EQ(std::string(p.got[0].begin(), p.got[0].begin() + 6), "abcabc") << "5 allocated + 11 sparse: decompressed";
  EXPECT_TRUE(std::equal(p.got[1].begin(), p.got[1].end(), disk.begin() + 32 * cs)) << "16 allocated: copied";
  EXPECT_TRUE(std::all_of(p.got[2].begin(), p.got[2].end(), [](uint8_t b) { return b == 0; })) << "none: zeros";

  // A unit of 2^15 clusters of 512 bytes (16 MiB) is not a real one: plain data.
  test::CollectSink huge;
  // Unit value 15 would be 2^15 clusters, so the runs are read as plain data.
  ASSERT_TRUE(stream_attribute_data(src, cs, {compressed({{1, 32, 2}}, 1024, 15)}, huge));
  auto plain = huge.bytes;
  ASSERT_EQ(plain.size(), 1024u);
  EXPECT_TRUE(std::equal(plain.begin(), plain.end(), disk.begin() + 32 * cs));
}

}  // namespace
}  // namespace dm
