// What a file-system reader or the carver returns for one volume: the files found with their
// paths and data locations, the folders, and the counters of what was left out.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "packed_data.hpp"
#include "path.hpp"
#include "source.hpp"

namespace dm {

// One file of a listing. It names its folder and holds only its own name and packed data,
// which lie in its listing (entries are made by VolumeListing::add and live as long as it).
class ListingEntry {
 public:
  uint64_t id = 0;  // unique within the volume
  uint64_t size = 0;
  uint64_t mtime = 0;  // FILETIME; 0 when unknown

  // The folder's components then the file name, all valid Windows names.
  Path path() const { return Path(folder(), name()); }
  const Path& folder() const;
  std::string_view name() const { return {name_, name_size_}; }
  EntryData data() const { return unpack_entry_data(packed()); }
  PackedData packed() const { return {data_, data_size_}; }

 private:
  friend struct VolumeListing;
  const Path* folder_ = nullptr;
  const char* name_ = nullptr;
  const uint8_t* data_ = nullptr;
  uint32_t name_size_ = 0;
  uint32_t data_size_ = 0;
};

// A deque rather than a vector: a listing of unknown length grows without moving what it holds
// or needing one block of memory for all of it, and the blocks that the readers free while
// they build it (their own per-record tables) are reused for the entries.
using ListingEntries = std::deque<ListingEntry>;

// Its entries point into its own folder paths and bytes: a copy packs its own.
struct VolumeListing {
  VolumeListing() = default;
  VolumeListing(VolumeListing&&) noexcept = default;
  VolumeListing& operator=(VolumeListing&&) noexcept = default;
  VolumeListing(const VolumeListing& other);
  VolumeListing& operator=(const VolumeListing& other);

  ListingEntries entries;
  std::vector<Path> folders;
  uint64_t total_bytes = 0;
  uint64_t orphans = 0;
  uint64_t deleted_skipped = 0;
  uint64_t encrypted_skipped = 0;
  uint64_t system_skipped = 0;
  uint64_t incomplete = 0;
  // Ids (ascending) of the entries whose own record the copy did not read: only their
  // folder's index named them, and their data is unknown.
  std::vector<uint64_t> unread_records;
  bool record_unread(uint64_t id) const {
    return !unread_records.empty() && std::binary_search(unread_records.begin(), unread_records.end(), id);
  }
  // The folders counted in incomplete because they could not be read whole, in the order met.
  std::vector<Path> incomplete_folders;

  // The paths of the folders the entries lie in, each built once; they never move.
  std::deque<Path> entry_folders;
  // The entries' names and data.
  ByteArena bytes;

  const Path* add_entry_folder(Path folder);
  // Whether a folder at the root named `name` holds any entry or folder.
  bool has_root_folder(std::string_view name) const;
  // Calls fn(name) with the name of each entry and folder at the root, whatever lies below.
  template <typename Fn>
  void for_each_root_name(Fn&& fn) const {
    for (const Path& p : entry_folders)
      if (!p.empty()) fn(p.front());
    for (const Path& p : folders)
      if (!p.empty()) fn(p.front());
    for (const ListingEntry& e : entries)
      if (e.folder().empty()) fn(e.name());
  }
  // Renames the root folder `from` to `to` in every path; entries keep their folders. No entry
  // or folder may lie at the root under the name `to`. Entries and folders in path order (as
  // sort_entries_by_path and sort_folder_paths leave them) stay in path order when
  // in_path_order is set: the renamed ones move as one block.
  void rename_root_folder(std::string_view from, std::string_view to, bool in_path_order);
  // An entry in a folder of entry_folders, whose name and data already lie in bytes (or
  // anywhere else that lives as long as the listing).
  void add(const Path* folder, std::string_view name, PackedData data, uint64_t id, uint64_t size,
           uint64_t mtime);
  // An entry of any path; its folder is looked up among those added this way. Not counted in
  // total_bytes.
  void add(const Path& path, const EntryData& data, uint64_t id, uint64_t size, uint64_t mtime);

 private:
  std::map<Path, const Path*> folder_lookup_;  // for add(path, ...)
};

struct CatalogueOptions {
  std::string orphans_dir;
  std::string deleted_dir;
  std::optional<std::string> filter;
  bool include_deleted = true;
};

// The redundant structure a reader had to use, kept per volume in the order of use.
enum class Fallback : uint8_t { BackupBootSector, MftMirror, SecondFat };

inline std::string_view fallback_name(Fallback f) {
  switch (f) {
    case Fallback::BackupBootSector: return "backup-boot-sector";
    case Fallback::MftMirror: return "mft-mirror";
    case Fallback::SecondFat: return "second-fat";
  }
  return "";
}

// Byte-wise (UTF-8, unsigned) path orderings; stable, a parent before its children.
void sort_folder_paths(std::vector<Path>& paths);
void sort_entries_by_path(ListingEntries& entries);

}  // namespace dm
