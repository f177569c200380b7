#include "catalogue_build.hpp"

#include <chrono>
#include <string>
#include <unordered_map>

#include "folder_tree.hpp"
#include "integrity_check.hpp"
#include "name_fold.hpp"

namespace dm {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kCheckEvery = std::chrono::milliseconds(200);
// The clock is read once per this many entries: a million readings would cost more than
// the events they time.
constexpr uint64_t kClockStride = 64;

const std::unordered_map<std::string_view, FileKind>& kinds_by_extension() {
  static const auto table = [] {
    std::unordered_map<std::string_view, FileKind> t;
    for (std::string_view e : {"jpg", "jpeg", "png", "gif", "bmp", "tif", "tiff", "raw", "cr2", "cr3", "nef",
                               "arw", "dng", "orf", "rw2", "raf", "psd", "svg", "ico", "heic", "heif", "webp"})
      t.emplace(e, FileKind::Photo);
    for (std::string_view e : {"mp4", "mov", "avi", "mkv", "wmv", "m4v", "3gp", "mts", "m2ts", "mpg", "mpeg", "flv",
                               "vob", "webm"})
      t.emplace(e, FileKind::Video);
    for (std::string_view e : {"md", "pdf", "doc", "docx", "docm", "xls", "xlsx", "xlsm", "ppt", "pptx", "odt", "ods",
                               "odp", "txt", "rtf", "csv", "key", "pages", "numbers", "pst", "ost", "eml", "msg",
                               "epub"})
      t.emplace(e, FileKind::Document);
    return t;
  }();
  return table;
}

}  // namespace

std::string file_extension(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || name.size() - dot - 1 >= 9) return {};
  std::string ext;
  fold_name(name.substr(dot + 1), ext);
  return ext;
}

FileKind kind_of_extension(std::string_view ext) {
  const auto& t = kinds_by_extension();
  auto it = t.find(ext);
  return it == t.end() ? FileKind::Other : it->second;
}

void build_catalogue(Scan& scan, std::string_view deleted_dir, const ProgressFn& progress) {
  add_folder(scan, "", "", std::nullopt);
  uint64_t total = 0;
  for (const ScanVolume& v : scan.volumes) total += v.listing.entries.size();
  scan.files.reserve(total);
  uint64_t processed = 0;
  auto last = Clock::now();
  const imaging::ImagingMap* map = scan.map ? &*scan.map : nullptr;

  std::string key;
  std::vector<uint32_t> no_data;  // files known by name only
  for (size_t i = 0; i < scan.volumes.size(); ++i) {
    const ScanVolume& vol = scan.volumes[i];
    const std::string vkey = std::to_string(i);
    const uint32_t vroot = add_folder(scan, vkey, vol.fs, 0);
    const bool carved = vol.is_carved();
    // Listings come sorted by path, so most entries share the previous entry's folder.
    std::string_view prev_folder;
    uint32_t prev_row = vroot;
    bool have_prev = false;
    for (size_t j = 0; j < vol.listing.entries.size(); ++j) {
      const ListingEntry& e = vol.listing.entries[j];
      const Path& p = e.folder();
      const size_t n = p.size() + 1;
      if (n == 1 && e.name().empty()) continue;  // no path at all
      uint32_t row = vroot;
      const std::string_view ftext = p.text();
      if (have_prev && ftext == prev_folder) {
        row = prev_row;
      } else {
        key = vkey;
        size_t k = 0;
        for (std::string_view c : p) {
          // The deep search's first component is its carved-files folder: its extension
          // folders hang directly below the volume root.
          if (!(carved && k == 0)) {
            key += '/';
            key += c;
            row = add_folder(scan, key, c, row);
          }
          ++k;
        }
        prev_folder = ftext;
        prev_row = row;
        have_prev = true;
      }
      ScanFile f;
      f.name = e.name();
      f.kind = kind_of_extension(file_extension(f.name));
      // A file whose record was not read has no data to check: only its name is known.
      const bool unread = vol.listing.record_unread(e.id);
      f.state = unread ? FileState::Damaged : check_entry(vol, j, e, map);
      f.deleted = !carved && n >= 2 && p.front() == deleted_dir;
      f.carved = carved;
      f.size = e.size;
      f.mtime = e.mtime;
      f.volume = static_cast<uint32_t>(i);
      f.entry = static_cast<uint32_t>(j);
      f.folder = row;
      const auto id = static_cast<uint32_t>(scan.files.size());
      if (unread) no_data.push_back(id);
      scan.files.push_back(std::move(f));
      ScanFolder& folder = scan.folders[row];
      folder.files.push_back(id);
      folder.count += 1;
      folder.bytes += e.size;
      ++processed;
      if (progress && processed % kClockStride == 0) {
        const auto now = Clock::now();
        if (now - last >= kCheckEvery) {
          last = now;
          progress("check", processed, total, 0);
        }
      }
    }
  }
  if (progress) progress("check", total, total, 0);

  // Counts and bytes so far are each row's own files; a parent's row is always lower than its
  // children's, so one backward sweep adds every row into its parent after its own children.
  for (size_t r = scan.folders.size(); r-- > 1;) {
    ScanFolder& f = scan.folders[r];
    ScanFolder& parent = scan.folders[*f.parent];
    parent.count += f.count;
    parent.bytes += f.bytes;
  }
  for (ScanFolder& f : scan.folders) f.files.shrink_to_fit();
  sort_folders_by_name(scan);
  sort_files_by_name(scan);

  // Deleted files are never selected at first, deep-search finds only when nothing else was
  // found, and files with no data known never.
  bool only_carved = true;
  for (const ScanFile& f : scan.files) only_carved &= f.carved != 0;
  scan.selection.resize(scan.files.size());
  for (size_t id = 0; id < scan.files.size(); ++id) {
    const ScanFile& f = scan.files[id];
    scan.selection[id] = f.deleted == 0 && (f.carved == 0 || only_carved) ? 1 : 0;
  }
  for (uint32_t id : no_data) scan.selection[id] = 0;
}

}  // namespace dm
