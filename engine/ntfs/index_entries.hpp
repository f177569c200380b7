// A folder's file-name index ($I30): the entries of its root (in the folder's record) and of
// its index blocks. Each entry names a file by its record and repeats the file's $FILE_NAME,
// with the size and times Windows last wrote there; that copy is all that is left of a file
// whose own record could not be read.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "../bytes.hpp"

namespace dm {

inline constexpr uint32_t kAttrIndexRoot = 0x90;
inline constexpr uint32_t kAttrIndexAllocation = 0xA0;
inline constexpr uint32_t kAttrBitmap = 0xB0;

// One entry of a node, its key read as a $FILE_NAME.
struct IndexedName {
  uint64_t record = 0;
  uint16_t sequence = 0;
  uint64_t parent = 0;
  uint16_t parent_sequence = 0;
  std::string name;
  uint8_t name_namespace = 0;
  uint64_t size = 0;   // the data size
  uint64_t mtime = 0;  // FILETIME
  bool is_dir = false;
};

// The entries of the node whose header starts at `header` in bytes (the index root's value
// from offset 16, or an index block from offset 24), up to the size the header says is in
// use: what lies past it is slack, where old entries linger. Entries that do not fit, or whose
// key is no well-formed $FILE_NAME, are left out; a malformed length ends the node.
std::vector<IndexedName> index_node_entries(Bytes bytes, uint64_t header);

// The index block size an $INDEX_ROOT value gives, when it is one that can be read (a power of
// two from 512 bytes to 64 KiB).
std::optional<uint64_t> index_block_size(Bytes root_value);

// The entries of one index block, after its update sequence is checked and undone in place;
// none when the block is no index block or fails the check (a block the copy did not read
// holds zeros).
std::vector<IndexedName> index_block_entries(std::span<uint8_t> block);

}  // namespace dm
