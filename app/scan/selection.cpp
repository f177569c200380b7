/*
 * Counts and changes the user's selection of files in the current Scan. apply_selection takes the
 * Scan from Shared and writes one byte per chosen file under the Scan's selection lock. It leaves
 * that scope before calling selection_summary, which takes the same lock again to count.
 */
#include "selection.hpp"

#include <algorithm>
#include <mutex>

#include "folder_tree.hpp"

namespace dm {

SelectionSummary selection_summary(const Scan& scan) {
  SelectionSummary s;
  std::lock_guard lock(scan.selection_lock);
  // Only ids present in both vectors are counted, so a selection and a file list of different
  // lengths never index past either one.
  const size_t n = std::min(scan.selection.size(), scan.files.size());
  for (size_t id = 0; id < n; ++id) {
    // A file counts as selected only when its byte is exactly 1.
    if (scan.selection[id] != 1) continue;
    const ScanFile& f = scan.files[id];
    ++s.files;
    s.bytes += f.size;
    switch (f.state) {
      case FileState::Intact: ++s.intact; break;
      case FileState::Partial: ++s.partial; break;
      case FileState::Unchecked: ++s.unchecked; break;
      // Any state other than the three named ones is counted as damaged.
      default: ++s.damaged; break;
    }
    s.deleted += f.deleted;
  }
  return s;
}

std::expected<SelectionSummary, CommandError> apply_selection(const Shared& shared,
                                                              const std::optional<std::string>& folder,
                                                              const std::vector<uint32_t>& ids, bool on) {
  auto scan = shared.current_scan();
  if (!scan) return std::unexpected(scan.error());
  Scan& s = **scan;
  const uint8_t byte = on ? 1 : 0;
  {
    std::lock_guard lock(s.selection_lock);
    if (folder) {
      // An unknown folder key leaves the selection unchanged, while the listed ids below are still
      // applied.
      if (auto it = s.folder_index.find(*folder); it != s.folder_index.end())
        for_each_file_below(s, it->second, [&](uint32_t id) { s.selection[id] = byte; });
    }
    for (uint32_t id : ids)
      if (id < s.selection.size()) s.selection[id] = byte;
  }
  return selection_summary(s);
}

}  // namespace dm
