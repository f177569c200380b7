// What a file-system reader or the carver returns for one volume: the files found with their
// paths and data locations, the folders, and the counters of what was left out.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ntfs/attribute.hpp"
#include "path.hpp"
#include "source.hpp"

namespace dm {

struct ExtentsData {
  std::vector<Extent> extents;  // relative to the volume window
  uint64_t len = 0;             // bytes the entry delivers; past the extents they are zeros
  bool operator==(const ExtentsData&) const = default;
};

struct NtfsAttributesData {
  std::vector<NtfsAttribute> attrs;  // unnamed $DATA attributes, ascending start VCN
  bool operator==(const NtfsAttributesData&) const = default;
};

using EntryData = std::variant<ExtentsData, NtfsAttributesData>;

struct ListingEntry {
  Path path;  // folder components then the file name, all valid Windows names
  EntryData data;
  uint64_t id = 0;  // unique within the volume
  uint64_t size = 0;
  uint64_t mtime = 0;  // FILETIME; 0 when unknown
};

// A deque rather than a vector: a listing of unknown length grows without moving what it holds
// or needing one block of memory for all of it, and the blocks that the readers free while
// they build it (their own per-record tables) are reused for the entries.
using ListingEntries = std::deque<ListingEntry>;

struct VolumeListing {
  ListingEntries entries;
  std::vector<Path> folders;
  uint64_t total_bytes = 0;
  uint64_t orphans = 0;
  uint64_t deleted_skipped = 0;
  uint64_t encrypted_skipped = 0;
  uint64_t system_skipped = 0;
  uint64_t incomplete = 0;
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
