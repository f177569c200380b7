#include "index_entries.hpp"

#include <algorithm>

#include "attributes.hpp"
#include "fixup.hpp"

namespace dm {
namespace {

constexpr uint16_t kEntryHasSubnode = 1;
constexpr uint16_t kEntryLast = 2;
constexpr uint32_t kFileNameIsFolder = 0x10000000;
constexpr uint64_t kRecordMask = 0xFFFFFFFFFFFFull;
// An entry's fixed part: the file's reference, the entry's and the key's lengths, the flags.
constexpr uint64_t kEntryHeader = 16;
// A $FILE_NAME up to its name.
constexpr uint64_t kFileNameFixed = 66;
// Where an index block's node header starts, after the signature, the update sequence's place
// and count, the log sequence number and the block's VCN.
constexpr uint64_t kBlockNodeHeader = 24;

std::optional<IndexedName> read_key(uint64_t reference, Bytes key) {
  if (key.size() < kFileNameFixed) return std::nullopt;
  const uint64_t units = key[64];
  if (kFileNameFixed + 2 * units > key.size() || units == 0) return std::nullopt;
  IndexedName n;
  n.record = reference & kRecordMask;
  n.sequence = static_cast<uint16_t>(reference >> 48);
  n.parent = le64(key, 0) & kRecordMask;
  n.parent_sequence = le16(key, 6);
  n.mtime = le64(key, 16);
  n.size = le64(key, 48);
  n.is_dir = (le32(key, 56) & kFileNameIsFolder) != 0;
  n.name_namespace = key[65];
  n.name = decode_utf16_name(key.subspan(kFileNameFixed, 2 * units));
  return n;
}

}  // namespace

std::vector<IndexedName> index_node_entries(Bytes bytes, uint64_t header) {
  std::vector<IndexedName> out;
  if (header > bytes.size() || bytes.size() - header < 16) return out;
  const uint64_t first = le32(bytes, header);
  const uint64_t used = le32(bytes, header + 4);
  // Offsets count from the node header; neither may reach past the bytes there are.
  const uint64_t end = header + std::min<uint64_t>(used, bytes.size() - header);
  uint64_t p = header + first;
  while (p < end && end - p >= kEntryHeader) {
    const uint64_t len = le16(bytes, p + 8);
    const uint64_t key_len = le16(bytes, p + 10);
    const uint16_t flags = le16(bytes, p + 12);
    if (len < kEntryHeader || len > end - p) break;
    if (flags & kEntryLast) break;
    // A node's entry that leads to a subnode ends with the subnode's VCN, after its key.
    const uint64_t tail = (flags & kEntryHasSubnode) ? 8 : 0;
    if (len >= kEntryHeader + tail && key_len <= len - kEntryHeader - tail)
      if (auto n = read_key(le64(bytes, p), bytes.subspan(p + kEntryHeader, key_len))) out.push_back(std::move(*n));
    p += len;
  }
  return out;
}

std::optional<uint64_t> index_block_size(Bytes root_value) {
  if (root_value.size() < 16) return std::nullopt;
  const uint64_t size = le32(root_value, 8);
  if (size < 512 || size > (64u << 10) || (size & (size - 1)) != 0) return std::nullopt;
  return size;
}

std::vector<IndexedName> index_block_entries(std::span<uint8_t> block) {
  if (!apply_fixup(block, "INDX")) return {};
  return index_node_entries(Bytes(block.data(), block.size()), kBlockNodeHeader);
}

}  // namespace dm
