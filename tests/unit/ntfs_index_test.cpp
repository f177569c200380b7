/*
 * Tests the NTFS index parsers: index_node_entries reads the entries after a node header,
 * index_block_entries first checks an INDX block's update sequence, and index_block_size reads the
 * block size from an index root. The helpers entry, last_entry and node build the byte images, and
 * names flattens each result to "name@record" so a whole list compares in one step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ntfs/index_entries.hpp"
#include "test_support.hpp"

namespace dm {
namespace {

using test::put16;
using test::put32;
using test::put64;

// An index entry naming `record` (sequence 3) in folder 5, its key a $FILE_NAME of `name`.
std::vector<uint8_t> entry(uint64_t record, std::string_view name, uint16_t flags = 0, uint8_t ns = 1) {
  // The $FILE_NAME key is a 66-byte fixed part plus two bytes per UTF-16 unit, so "a.jpg" gives
  // 76.
  const size_t key = 66 + 2 * name.size();
  // Flag bit 1 marks an entry with a subnode, so 8 more bytes follow the key for the subnode's
  // VCN.
  const size_t tail = (flags & 1) ? 8 : 0;
  // The length is rounded up to 8 bytes: "a.jpg" with no subnode needs 16 + 76 = 92 bytes, which
  // rounds to 96.
  std::vector<uint8_t> e((16 + key + tail + 7) / 8 * 8);
  // The record number sits in the low 48 bits and sequence 3 in the top 16, which the tuple check
  // below reads back.
  put64(e, 0, record | (uint64_t{3} << 48));
  put16(e, 8, static_cast<uint16_t>(e.size()));
  put16(e, 10, static_cast<uint16_t>(key));
  put16(e, 12, flags);
  // The parent reference is folder 5 with sequence 5, the expected parent and parent_sequence.
  put64(e, 16, 5 | (uint64_t{5} << 48));
  put64(e, 16 + 16, 132000000000000000ull);  // modified
  put64(e, 16 + 48, 1234);                   // data size
  // The name length counts characters and is followed by the namespace byte. Each ASCII character
  // is written as the low byte of a UTF-16LE unit.
  e[16 + 64] = static_cast<uint8_t>(name.size());
  e[16 + 65] = ns;
  for (size_t i = 0; i < name.size(); ++i) e[16 + 66 + 2 * i] = static_cast<uint8_t>(name[i]);
  return e;
}

// A bare 16-byte header whose flag 2 ends the node, so no entry after it is read.
std::vector<uint8_t> last_entry() {
  std::vector<uint8_t> e(16);
  put16(e, 8, 16);
  put16(e, 12, 2);
  return e;
}

// A node header at 0, then the entries; `used` bytes of them are in use (all when 0).
std::vector<uint8_t> node(const std::vector<std::vector<uint8_t>>& entries, uint32_t used = 0) {
  std::vector<uint8_t> n(16);
  for (const auto& e : entries) n.insert(n.end(), e.begin(), e.end());
  // Offsets count from the node header: entries start at 16, then come the used size and the
  // allocated size.
  put32(n, 0, 16);
  put32(n, 4, used ? used : static_cast<uint32_t>(n.size()));
  put32(n, 8, static_cast<uint32_t>(n.size()));
  return n;
}

std::vector<std::string> names(const std::vector<IndexedName>& got) {
  std::vector<std::string> out;
  for (const IndexedName& n : got) out.push_back(n.name + "@" + std::to_string(n.record));
  return out;
}

TEST(NtfsIndex, NodeEntriesAsAFolderNamesThem) {
  const auto a = entry(40, "a.jpg"), b = entry(41, "b.jpg", 1), c = entry(42, "c.jpg");
  std::vector<uint8_t> bad_len = entry(43, "d.jpg");
  // A length of 4 is shorter than the 16-byte entry header.
  put16(bad_len, 8, 4);
  std::vector<uint8_t> short_key = entry(44, "e.jpg");
  // A key length of 20 cannot hold the 66-byte fixed part of a file name.
  put16(short_key, 10, 20);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::vector<std::string> want;
  } cases[] = {
      {"entries up to the last one", node({a, b, last_entry(), c}), {"a.jpg@40", "b.jpg@41"}},
      {"a node's entry keeps its key before the subnode's VCN", node({b}), {"b.jpg@41"}},
      {"slack past the used size is not read", node({a, c}, static_cast<uint32_t>(16 + a.size())), {"a.jpg@40"}},
      {"a used size past the bytes stops at their end", node({a}, 60000), {"a.jpg@40"}},
      {"an entry length below its header ends the node", node({a, bad_len, c}), {"a.jpg@40"}},
      {"a key too short for a file name is left out", node({short_key, c}), {"c.jpg@42"}},
      {"no bytes", {}, {}},
  };
  for (const Case& t : cases) EXPECT_EQ(names(index_node_entries(t.bytes, 0)), t.want) << t.what;

  const std::vector<IndexedName> got = index_node_entries(node({a}), 0);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ((std::tuple{got[0].sequence, got[0].parent, got[0].parent_sequence, got[0].size, got[0].mtime}),
            (std::tuple{uint16_t{3}, uint64_t{5}, uint16_t{5}, uint64_t{1234}, uint64_t{132000000000000000ull}}));
}

TEST(NtfsIndex, BlocksPassTheirUpdateSequenceOrGiveNothing) {
  // A 4 KiB index block: its node header at 24, its update sequence at 40 (9 words), its
  // entries from 64 (40 past the node header).
  std::vector<uint8_t> block(4096);
  // The update sequence sits at offset 40 and has 9 words: the sequence number, then one saved
  // word for each of the 8 sectors of 512 bytes.
  std::copy_n("INDX", 4, block.begin());
  put16(block, 4, 40);
  put16(block, 6, 9);
  std::vector<uint8_t> entries = entry(50, "photo.jpg");
  const std::vector<uint8_t> end = last_entry();
  entries.insert(entries.end(), end.begin(), end.end());
  std::copy(entries.begin(), entries.end(), block.begin() + 64);
  // The entries offset of 40 counts from the node header at 24, so the entries start at 64.
  put32(block, 24, 40);
  put32(block, 28, static_cast<uint32_t>(40 + entries.size()));
  // Each sector's last two bytes must equal the sequence number 0x0707, which is kept in the first
  // word of the array.
  put16(block, 40, 0x0707);
  for (size_t k = 1; k <= 8; ++k) put16(block, k * 512 - 2, 0x0707);
  // The copy is parsed so that block stays as built for the variants below.
  std::vector<uint8_t> copy = block;
  EXPECT_EQ(names(index_block_entries(copy)), std::vector<std::string>{"photo.jpg@50"});

  std::vector<uint8_t> torn = block;
  // Sector 3 no longer ends in 0x0707, so the whole block gives nothing.
  put16(torn, 3 * 512 - 2, 0);  // a sector the copy did not read
  EXPECT_TRUE(index_block_entries(torn).empty());
  std::vector<uint8_t> zeros(4096);
  // An all-zero block lacks the INDX signature.
  EXPECT_TRUE(index_block_entries(zeros).empty());
}

TEST(NtfsIndex, BlockSizeFromTheRoot) {
  // 512, 4096 and 65536 are accepted. 256 is too small, 3000 is not a power of two and 1 MiB is
  // too large.
  for (auto [size, want] : {std::pair<uint32_t, std::optional<uint64_t>>{4096, 4096}, {512, 512}, {65536, 65536},
                            {256, std::nullopt}, {3000, std::nullopt}, {1u << 20, std::nullopt}}) {
    std::vector<uint8_t> root(32);
    // The block size is read from offset 8 of the root.
    put32(root, 8, size);
    EXPECT_EQ(index_block_size(root), want) << size;
  }
}

}  // namespace
}  // namespace dm
