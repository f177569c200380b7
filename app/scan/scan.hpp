// The result of the last analysis of an image: the volumes read, the partitions that gave no
// listing, the catalogue of found files with its folder tree, the image's map, the deep-search
// result and the user's selection. Built once by the analysis; afterwards only the selection
// bytes ever change, so everything else is read without a lock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/entry_reader.hpp"
#include "engine/imaging/map.hpp"
#include "engine/listing.hpp"
#include "engine/source.hpp"

namespace dm {

// The text by which the deep-search volume is told apart from the file-system volumes.
inline constexpr std::string_view kCarvedFs = "carved";

enum class FileKind : uint8_t { Photo = 0, Video = 1, Document = 2, Other = 3 };
enum class FileState : uint8_t { Intact = 0, Damaged = 1, Partial = 2, Unchecked = 3 };

std::string_view file_kind_word(FileKind k);
std::string_view file_state_word(FileState s);

struct ScanVolume {
  VolumeListing listing;
  std::vector<std::string> fallbacks;
  // One byte per listing entry, 1 when its data is known to be incomplete; an entry past the
  // end counts as 0. Only the deep-search volume fills it.
  std::vector<uint8_t> incomplete;
  std::shared_ptr<const EntryReader> reader;
  std::string fs;  // "NTFS", "FAT12", "FAT16", "FAT32", "exFAT" or "carved"
  uint64_t offset = 0;
  uint64_t size = 0;
  uint64_t damaged_records = 0;
  uint32_t number = 0;
  // Turns an NTFS entry's runs into bytes for the integrity check; 0 for extent data.
  uint64_t cluster_size = 0;

  bool is_carved() const { return fs == kCarvedFs; }
};

struct UnsupportedVolume {
  std::string name;  // "unknown", or the partition kind's name ("FAT12/16", ...)
  uint32_t number = 0;
  uint64_t size = 0;
  bool operator==(const UnsupportedVolume&) const = default;
};

struct ScanFile {
  // The entry's own name, as found. It points into the listing's bytes, which the Scan keeps
  // unchanged for as long as it lives: a million copies of names would cost more memory than
  // the rest of the catalogue.
  // Its extension is file_extension(name), made when asked for: a string per file would cost
  // a third of the entry.
  std::string_view name;
  uint64_t size = 0;
  uint64_t mtime = 0;  // FILETIME; 0 when unknown
  uint32_t volume = 0;
  uint32_t entry = 0;
  uint32_t folder = 0;
  uint8_t deleted = 0;
  uint8_t carved = 0;
  FileKind kind = FileKind::Other;
  FileState state = FileState::Unchecked;
};

struct ScanFolder {
  std::string key;
  std::string name;  // empty for the root, the volume's fs for a volume root
  std::vector<uint32_t> children;
  std::vector<uint32_t> files;
  std::optional<uint32_t> parent;
  uint64_t bytes = 0;  // every file at any depth below
  uint32_t count = 0;
};

struct DeepResult {
  uint64_t scanned = 0;
  uint64_t found = 0;
  bool cancelled = false;
  bool operator==(const DeepResult&) const = default;
};

struct SelectionSummary {
  uint64_t files = 0;
  uint64_t bytes = 0;
  uint64_t intact = 0;
  uint64_t damaged = 0;
  uint64_t partial = 0;
  uint64_t unchecked = 0;
  uint64_t deleted = 0;
  bool operator==(const SelectionSummary&) const = default;
};

// Lets folder_index be asked with a view of a key, without a string made for each question.
struct FolderKeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};
using FolderIndex = std::unordered_map<std::string, uint32_t, FolderKeyHash, std::equal_to<>>;

struct Scan {
  // Not copyable: the selection's lock is part of it, and a Scan is shared by reference.
  Scan() = default;
  Scan(const Scan&) = delete;
  Scan& operator=(const Scan&) = delete;

  std::vector<ScanVolume> volumes;
  std::vector<UnsupportedVolume> unsupported;
  std::vector<ScanFile> files;  // a file's id is its index
  std::vector<ScanFolder> folders;  // row 0 is the root
  std::optional<imaging::ImagingMap> map;
  std::optional<DeepResult> deep;
  std::shared_ptr<const Source> image;
  // The name of the folder the deleted files are listed in, at each volume's root.
  std::string deleted_dir;
  FolderIndex folder_index;  // key to row, one entry per row

  // The only part that changes once the Scan is shared; one byte per file id.
  mutable std::mutex selection_lock;
  std::vector<uint8_t> selection;
};

}  // namespace dm
