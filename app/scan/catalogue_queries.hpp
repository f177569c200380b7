// Browsing the catalogue: one folder's child folders and one page of its files, or a search by
// name through everything below it, optionally of one kind of file. A page starts at any
// offset, so that a long folder is fetched a page at a time rather than again from its start.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folder_tree.hpp"
#include "scan.hpp"

namespace dm {

// A search never returns more files than this, whatever the page asks for.
inline constexpr uint64_t kSearchCap = 1000;

struct FolderEntry {
  std::string key;
  std::string name;
  uint32_t count = 0;
  uint64_t bytes = 0;
  uint32_t selected = 0;
  bool has_folders = false;
};

struct FileEntry {
  uint32_t id = 0;
  std::string name;
  std::string ext;
  std::string folder;  // the folder names below the volume root, joined with "\"
  uint64_t size = 0;
  uint64_t mtime = 0;
  FileKind kind = FileKind::Other;
  FileState state = FileState::Unchecked;
  bool deleted = false;
  bool selected = false;
};

struct FolderListing {
  std::string key;  // the row listed; empty for the root, also when the key was unknown
  std::vector<TrailEntry> trail;
  std::vector<FolderEntry> folders;  // only on the page from the first file
  std::vector<FileEntry> files;
  uint64_t total = 0;     // matching files before the limit
  uint32_t selected = 0;  // selected files below the row
  uint32_t count = 0;     // files below the row
  uint64_t start = 0;     // the place of files[0] among the matching files, as asked
};

// The query as searches use it: Unicode white space gone from both ends, then lower-cased.
std::string normalize_query(std::string_view query);

// True for an empty query; otherwise the file's lower-cased name holds it. The query must be
// normalized already.
bool name_matches(const Scan& scan, std::string_view query, uint32_t id);

// kind: "photo", "video", "document" or "other" filters; anything else does not. An unknown
// key lists the root. files holds the matching files from the start-th (counted from 0) on, at
// most limit of them; a search never reaches past its first kSearchCap matches. The child
// folders come only with start 0: a later page goes after them. Holds the selection lock while
// it builds the reply.
FolderListing list_folder(const Scan& scan, std::string_view key, const std::optional<std::string>& kind,
                          std::string_view query, uint64_t limit, uint64_t start = 0);

}  // namespace dm
