/*
 * Answers folder and search requests over a built catalogue. list_folder resolves a key to a row,
 * then takes either the row's own files in sorted order or, for a non-empty normalized query,
 * every file below it. Each file passing the kind and name tests is counted, and only those
 * numbered from start to the page's end become FileEntry records.
 */
#include "catalogue_queries.hpp"

#include <algorithm>
#include <limits>
#include <mutex>

#include "catalogue_build.hpp"

#include "engine/utf8.hpp"
#include "name_fold.hpp"

namespace dm {
namespace {

// The characters of Unicode's White_Space property.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Matching is exact and case-sensitive: "Photo" or any unknown word yields no filter, so every
// kind is listed.
std::optional<FileKind> kind_filter(const std::optional<std::string>& kind) {
  if (!kind) return std::nullopt;
  if (*kind == "photo") return FileKind::Photo;
  if (*kind == "video") return FileKind::Video;
  if (*kind == "document") return FileKind::Document;
  if (*kind == "other") return FileKind::Other;
  return std::nullopt;
}

// Walks the whole subtree; only flags equal to 1 count, and ids past the selection's end count as
// unselected.
uint32_t selected_below(const Scan& scan, uint32_t row) {
  uint32_t n = 0;
  for_each_file_below(scan, row, [&](uint32_t id) { n += id < scan.selection.size() && scan.selection[id] == 1; });
  return n;
}

// Skips the chain's first two rows, the root and the volume row, so a file in row "0/a/b" shows
// "a/b" and one directly under the volume shows an empty string.
std::string folder_text(const Scan& scan, uint32_t row) {
  const std::vector<uint32_t> chain = folder_chain(scan, row);
  std::string out;
  // Shown on Linux, where folders are written with "/" whatever the volume's own convention.
  for (size_t i = 2; i < chain.size(); ++i) {
    if (i > 2) out += '/';
    out += scan.folders[chain[i]].name;
  }
  return out;
}

}  // namespace

std::string normalize_query(std::string_view query) {
  size_t begin = 0;
  size_t end = query.size();
  while (begin < end) {
    size_t i = begin;
    if (!is_white_space(decode_utf8(query, i))) break;
    begin = i;
  }
  // Backwards: step to the start of the last code point, then test it.
  while (end > begin) {
    size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(query[start]) & 0xC0) == 0x80) --start;
    size_t i = start;
    const char32_t c = decode_utf8(query, i);
    // A sequence that does not decode to exactly the bytes up to end, such as a truncated one,
    // stops the trimming rather than being cut.
    if (i != end || !is_white_space(c)) break;
    end = start;
  }
  std::string out;
  fold_name(query.substr(begin, end - begin), out);
  return out;
}

bool name_matches(const Scan& scan, std::string_view query, uint32_t id) {
  if (query.empty()) return true;
  // Reused per thread, so folding a name allocates only when it is longer than any name folded
  // before on that thread.
  thread_local std::string folded;
  fold_name(scan.files[id].name, folded);
  return folded.find(query) != std::string::npos;
}

FolderListing list_folder(const Scan& scan, std::string_view key, const std::optional<std::string>& kind,
                          std::string_view query, uint64_t limit, uint64_t start) {
  uint32_t row = 0;
  if (auto it = scan.folder_index.find(key); it != scan.folder_index.end()) row = it->second;
  const ScanFolder& folder = scan.folders[row];

  std::lock_guard lock(scan.selection_lock);
  const auto filter = kind_filter(kind);
  const std::string q = normalize_query(query);
  const bool search = !q.empty();
  // The matches taken are those numbered [start, end).
  uint64_t end = start + std::min(limit, std::numeric_limits<uint64_t>::max() - start);
  // With kSearchCap 1000, start 990 and limit 50 give end 1000, so ten files; start 1000 gives
  // none, while total still counts every match.
  if (search) end = std::min(end, kSearchCap);

  FolderListing out;
  out.key = folder.key;
  out.start = start;
  out.trail = trail_entries(scan, folder_chain(scan, row));
  if (!search && start == 0) {
    for (uint32_t child : folder.children) {
      const ScanFolder& c = scan.folders[child];
      out.folders.push_back({c.key, c.name, c.count, c.bytes, selected_below(scan, child), !c.children.empty()});
    }
  }
  auto take = [&](uint32_t id) {
    const ScanFile& f = scan.files[id];
    if (filter && f.kind != *filter) return;
    if (search && !name_matches(scan, q, id)) return;
    // Every match is counted, paged or not, so total tells the caller how many exist.
    const uint64_t n = out.total++;
    if (n < start || n >= end) return;
    FileEntry e;
    e.id = id;
    e.name = f.name;
    e.ext = file_extension(f.name);
    e.folder = folder_text(scan, f.folder);
    e.size = f.size;
    e.mtime = f.mtime;
    e.kind = f.kind;
    e.state = f.state;
    e.deleted = f.deleted != 0;
    e.selected = id < scan.selection.size() && scan.selection[id] != 0;
    out.files.push_back(std::move(e));
  };
  if (search) {
    for_each_file_below(scan, row, take);
  } else {
    for (uint32_t id : folder.files) take(id);
  }
  out.selected = selected_below(scan, row);
  out.count = folder.count;
  return out;
}

}  // namespace dm
