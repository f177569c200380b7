#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../listing.hpp"

namespace dm {

std::string path_key(const Path& path);

// Path keys (components joined with "\", fully lower-cased) and the entry that owns each.
// One table per volume listing. It holds one of these per file of a volume, so the keys are
// packed back to back in large blocks and indexed by an open-addressing table, instead of a
// node and a string allocation each.
class UniqueNames {
 public:
  void reserve(size_t keys);
  size_t size() const { return keys_.size(); }
  // The entry that owns key, if any.
  std::optional<uint64_t> owner(std::string_view key) const;
  // Like owner(), but a missing key throws std::out_of_range.
  uint64_t at(std::string_view key) const;
  // Gives key to id when no entry owns it yet. Returns the owner after the call.
  uint64_t claim(std::string_view key, uint64_t id);

 private:
  friend Path unique_name(UniqueNames& names, Path path, uint64_t id);
  struct Key {
    uint64_t id;
    const char* text;
    size_t length;
  };
  static constexpr size_t kBlockBytes = 64 * 1024;

  // The slot of key in index_: the one that refers to it, or the empty one where it belongs.
  size_t slot_of(std::string_view key, uint64_t hash) const;
  void grow_index(size_t slots);
  const char* store(std::string_view key);

  std::deque<Key> keys_;  // grows without moving what it holds
  // One slot per word: the low 32 bits of the key's hash above its position in keys_ + 1, 0 for
  // a free slot; a power of 2 in size. The hash bits place the key again when the table grows
  // and spare a visit to keys_ for nearly every slot that holds another key.
  std::vector<uint64_t> index_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t block_free_ = 0;  // bytes left in the last block
  std::string scratch_;  // the key being built, kept to spare an allocation per name
};

// Returns the path, its last component renamed "stem (recID).ext" when another entry already
// owns a path that differs only in letter case, and registers the result under id.
Path unique_name(UniqueNames& names, Path path, uint64_t id);

}  // namespace dm
