// Where each saved file goes below the destination, and under what names. Names come from a
// damaged disk and from the page; whatever they hold, every name made here is one path
// component within the file system's length limit, and no two files of a save share a target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "engine/path.hpp"

namespace dm {

// The longest name, in bytes, that Linux file systems accept in one path component.
inline constexpr size_t kMaxNameBytes = 255;

// One path component that stays where it is put: never empty, ".", "..", nor holding a "/" or
// a 0 byte, and at most kMaxNameBytes. Names that already are such pass unchanged; the others
// go through sanitize_file_name and are shortened by fit_name.
std::string safe_component(std::string_view name);

// name unchanged when it fits kMaxNameBytes. A longer one keeps its extension (when that is
// short) and ends its cut stem with "~" and 16 hexadecimal digits of a hash of the whole name, so
// that two long names sharing a beginning stay apart and the same name always gives the same
// result (a save run again finds what it wrote before).
std::string fit_name(std::string_view name);

// name with `suffix` put before its extension, the stem cut so that the whole fits.
std::string name_with_suffix(std::string_view name, std::string_view suffix);

// The partition folder: pattern with every "{n}" replaced by the number, made one safe
// component (a pattern such as "..", "a/b" or "" can never lead out of the destination or name
// the destination itself).
std::string partition_folder(std::string_view pattern, uint32_t number);

// The unfinished file's name: short whatever its target's name, so that no two files of a save
// ever share one, and telling which source it belongs to: partial_prefix(source), then the
// save's token, "-", n and ".partial".
std::string partial_name(std::string_view source, std::string_view token, uint64_t n);
// The beginning of every unfinished file's name of a save of `source`.
std::string partial_prefix(std::string_view source);
inline constexpr std::string_view kPartialSuffix = ".partial";

// The k-th name a file named `base` may take in its folder: base itself for k = 1, then
// base with " (k)": the one sequence a save gives out names in and looks for them again.
std::string nth_name(std::string_view base, uint64_t k);

// The entry path's components joined with "\", as the page shows a saved file.
std::string relative_name(const Path& path);

// Every folder and file target a save has given out, as relative paths below the destination,
// compared letter by letter without case, as FAT, exFAT and NTFS compare names
// (unicode_fold_in_place): "ΑΣ.txt" and "ασ.txt" are one name there.
// Only a 64-bit hash of each is kept: a million files cost 8 MiB, and a clash of hashes only
// ever gives a file a further suffix.
class TargetClaims {
 public:
  // rel: "/"-joined components below the destination.
  void claim_folder(std::string_view rel);
  // The name under which the file goes into folder `rel_folder` ("" for the destination): the
  // first nth_name(name, k), from k = `from`, that nothing of this save has as target yet;
  // `k` tells which it was.
  std::string claim_file(std::string_view rel_folder, const std::string& name, uint64_t from = 1,
                         uint64_t* k = nullptr);

 private:
  bool insert(std::string_view rel_folder, std::string_view name);
  std::unordered_set<uint64_t> claimed_;
  std::string key_;
};

}  // namespace dm
