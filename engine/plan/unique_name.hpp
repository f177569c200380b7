#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "../listing.hpp"

namespace dm {

std::string path_key(const Path& path);

// Which entry owns each path key (components joined with "\", case-folded letter by letter as
// FAT, exFAT and NTFS compare names: unicode_fold_in_place). One table per
// volume listing. It holds one key per file of a volume, so a key is kept as its folder's
// number and its own folded name, packed back to back in large blocks and indexed by an
// open-addressing table per folder, instead of a node and a string of the whole path each.
class UniqueNames {
 public:
  size_t size() const { return keys_.size(); }
  // The number of a folder's key; folders whose paths differ only in letter case share it.
  uint32_t folder(const Path& folder);
  // The entry that owns a whole path key, if any.
  std::optional<uint64_t> owner(std::string_view key) const;
  // Like owner(), but a missing key throws std::out_of_range.
  uint64_t at(std::string_view key) const;
  // Gives the key of a name (folded) in a folder (a number folder() gave) to id when no
  // entry owns it yet. Returns the owner after the call. kept, when not empty, is the name
  // before folding in memory that lives as long as the table: the table then refers to it
  // instead of copying the key.
  uint64_t claim(uint32_t folder, std::string_view lower_name, uint64_t id, std::string_view kept = {});

 private:
  friend std::string unique_name(UniqueNames& names, uint32_t folder, std::string name, uint64_t id,
                                 std::string_view kept);
  struct Key {
    const char* text;
    uint32_t length;  // with kNotLowered set when text is a kept name, folded when compared
    uint64_t id;
  };
  static constexpr uint32_t kNotLowered = 0x80000000u;
  static constexpr size_t kBlockBytes = 64 * 1024;

  // One open-addressing table for each folder's names. A volume's files come mostly a folder at
  // a time, so the table being probed is nearly always in the processor's cache, where one
  // table for the whole volume cost a cache miss for nearly every name.
  struct Index {
    // One slot per word: the low 32 bits of the key's hash above its position in keys_ + 1, 0
    // for a free slot; a power of 2 in size. The hash bits place the key again when the table
    // grows and spare a visit to keys_ for nearly every slot that holds another key.
    std::vector<uint64_t> slots;
    size_t used = 0;
  };

  static uint64_t hash_of(std::string_view name);
  // The slot of a key in its folder's index: the one that refers to it, or the empty one where
  // it belongs.
  size_t slot_of(const Index& index, std::string_view name, uint64_t hash) const;
  static void grow(Index& index);
  const char* store(std::string_view name);

  // A folder's key followed by "\" (nothing for the root) to its number.
  std::unordered_map<std::string, uint32_t> folders_;
  std::deque<Key> keys_;  // grows without moving what it holds
  std::vector<Index> indexes_;  // by folder number
  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t block_free_ = 0;  // bytes left in the last block
  std::string scratch_;  // the key being built, kept to spare an allocation per name
};

// Returns name, renamed "stem (recID).ext" when another entry already owns a name in the
// folder that differs only in letter case, and registers the result under id. kept: the same
// text as name in memory that outlives the table, when the caller has it (see claim).
std::string unique_name(UniqueNames& names, uint32_t folder, std::string name, uint64_t id,
                        std::string_view kept = {});
// The same for the last component of a whole path.
Path unique_name(UniqueNames& names, Path path, uint64_t id);

}  // namespace dm
