// What the $MFT pass keeps per base file record, and the map of them by record number.
#pragma once

#include <cstdint>
#include <deque>
#include <iterator>
#include <map>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "../packed_data.hpp"

namespace dm {

// Small, as a map holds one per record of a volume: the name and data lie in the map's bytes.
struct MftEntry {
  uint64_t record = 0;
  PackedData data;                        // unnamed $DATA of the record and its extensions
  std::optional<std::string_view> name;  // the best $FILE_NAME
  uint64_t parent = 0;
  uint64_t mtime = 0;  // FILETIME from $STANDARD_INFORMATION; 0 when none
  uint16_t sequence = 0;
  uint16_t parent_sequence = 0;
  bool in_use = false;
  bool is_dir = false;
  uint8_t name_namespace = 0;
  // The data's size was more than the volume can hold and was cut (see bound_stream_size).
  bool data_cut = false;

  bool operator==(const MftEntry&) const = default;
};

// The entries keyed by record number, iterated in ascending order. Base records arrive in
// ascending order while the $MFT streams, so they are appended to one sorted sequence of blocks
// without a node allocation each (a block can be filled elsewhere and adopted whole); the rare
// entry that arrives out of order (an extension record ahead of its base) waits in a side map
// and is merged in by finish().
class MftMap {
  using Block = std::vector<MftEntry>;

 public:
  template <bool Const>
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = MftEntry;
    using difference_type = std::ptrdiff_t;
    using pointer = std::conditional_t<Const, const MftEntry*, MftEntry*>;
    using reference = std::conditional_t<Const, const MftEntry&, MftEntry&>;
    using Blocks = std::conditional_t<Const, const std::deque<Block>, std::deque<Block>>;

    Iterator() = default;
    Iterator(Blocks* blocks, size_t block, size_t pos) : blocks_(blocks), block_(block), pos_(pos) {}
    reference operator*() const { return (*blocks_)[block_][pos_]; }
    pointer operator->() const { return &**this; }
    Iterator& operator++() {
      if (++pos_ == (*blocks_)[block_].size()) {
        ++block_;
        pos_ = 0;
      }
      return *this;
    }
    Iterator operator++(int) {
      Iterator old = *this;
      ++*this;
      return old;
    }
    bool operator==(const Iterator& o) const { return block_ == o.block_ && pos_ == o.pos_; }

   private:
    Blocks* blocks_ = nullptr;
    size_t block_ = 0;
    size_t pos_ = 0;
  };
  using iterator = Iterator<false>;
  using const_iterator = Iterator<true>;

  // The entry of a record, created empty when missing. The reference stays valid until the
  // next call of finish().
  MftEntry& operator[](uint64_t record);
  MftEntry* find(uint64_t record);
  const MftEntry* find(uint64_t record) const;
  bool contains(uint64_t record) const { return find(record) != nullptr; }
  size_t size() const { return held_ + pending_.size(); }
  // Merges the out-of-order entries; iteration covers only finished maps.
  void finish();
  // Removes and returns the entry of the lowest record (the map must not be empty), so that a
  // map can be consumed in order and its memory reused as it goes.
  MftEntry take_front();
  bool empty() const { return held_ == 0 && pending_.empty(); }
  // Whether block (ascending records) can be adopted whole: nothing waits out of order and
  // its first record lies above every record held.
  bool can_adopt(const std::vector<MftEntry>& block) const;
  void adopt(std::vector<MftEntry>&& block);
  iterator begin() { return held_ ? iterator(&blocks_, 0, taken_) : end(); }
  iterator end() { return iterator(&blocks_, blocks_.size(), 0); }
  const_iterator begin() const { return held_ ? const_iterator(&blocks_, 0, taken_) : end(); }
  const_iterator end() const { return const_iterator(&blocks_, blocks_.size(), 0); }

  // Where the entries' names and data lie.
  ByteArena bytes;

 private:
  static constexpr size_t kBlockEntries = 256;
  std::deque<Block> blocks_;  // none empty; records ascend through them all
  size_t taken_ = 0;          // entries of the first block already taken
  size_t held_ = 0;           // entries in blocks_ not taken
  std::map<uint64_t, MftEntry> pending_;
};

}  // namespace dm
