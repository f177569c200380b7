/*
 * Opens the save's destination and the folders below it, one component at a time. enter opens the
 * destination once, making it and its missing parents through open_making when asked. It then
 * reuses the handles in chain_ for the leading components a path shares with the previous call and
 * opens only the rest. Every folder opened passes judge, and io records the failure that
 * last_io_error reports.
 */
#include "save_folders.hpp"

namespace dm {

std::unexpected<CommandError> SaveFolders::io(const IoError& e) {
  last_io_ = e;
  return std::unexpected(error_from_io(e));
}

std::expected<void, CommandError> SaveFolders::judge(const os::FolderHandle& folder) {
  // Files made in a folder lie on its file system: one verdict per file system.
  if (auto it = judged_.find(folder.device()); it != judged_.end() && it->second) return {};
  if (judge_) {
    if (auto ok = judge_(folder); !ok) return ok;
  }
  judged_[folder.device()] = true;
  return {};
}

std::expected<os::FolderHandle, CommandError> SaveFolders::open_making() {
  // The nearest folder that exists is judged before anything is made in it: the missing ones
  // will lie on its file system.
  std::vector<std::string> missing;
  std::string base = dest_;
  for (;;) {
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    auto [dir, name] = os::split_path(base);
    if (name.empty() || name == "." || name == "..") return io(IoError::from_errno(ENOENT));
    missing.push_back(name);
    base = dir.empty() ? "." : dir;
    auto parent = os::FolderHandle::open(base);
    // A missing parent: go one level up, keeping its name too. With dest "/m/a/b" and only /m
    // present, b then a are collected, and the loop below makes a, then b, inside /m.
    if (!parent && parent.error().os_code == ENOENT) continue;
    if (!parent) return io(parent.error());
    if (auto ok = judge(*parent); !ok) return std::unexpected(ok.error());
    os::FolderHandle at = std::move(*parent);
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
      auto next = at.folder(*it, true);
      if (!next) return io(next.error());
      at = std::move(*next);
    }
    return at;
  }
}

std::expected<FolderRef, CommandError> SaveFolders::enter(std::string_view rel, bool make, bool* made) {
  last_io_.reset();
  if (made != nullptr) *made = false;
  if (!root_) {
    bool fresh = false;
    auto opened = os::FolderHandle::open(dest_);
    if (!opened && opened.error().os_code == ENOENT && make) {
      auto made_root = open_making();
      if (!made_root) return std::unexpected(made_root.error());
      opened = std::move(*made_root);
      fresh = true;
    }
    if (!opened) return io(opened.error());
    if (auto ok = judge(*opened); !ok) return std::unexpected(ok.error());
    root_ = std::make_shared<os::FolderHandle>(std::move(*opened));
    // A destination this call made counts as made only when the destination itself was asked for.
    if (made != nullptr && rel.empty()) *made = fresh;
  }
  std::vector<std::string_view> parts;
  for (size_t start = 0; start < rel.size();) {
    size_t slash = rel.find('/', start);
    if (slash == std::string_view::npos) slash = rel.size();
    // Empty components from "//" or a leading or trailing slash are skipped.
    if (slash > start) parts.push_back(rel.substr(start, slash - start));
    start = slash + 1;
  }
  size_t keep = 0;
  while (keep < parts.size() && keep < chain_.size() && chain_[keep].first == parts[keep]) ++keep;
  chain_.resize(keep);
  for (size_t i = keep; i < parts.size(); ++i) {
    const FolderRef& parent = i == 0 ? root_ : chain_.back().second;
    bool fresh = false;
    auto next = parent->folder(parts[i], make, &fresh);
    if (!next) return io(next.error());
    // Each folder below is judged too, as it may lie on another file system mounted there.
    if (auto ok = judge(*next); !ok) return std::unexpected(ok.error());
    chain_.emplace_back(std::string(parts[i]), std::make_shared<os::FolderHandle>(std::move(*next)));
    if (made != nullptr && i + 1 == parts.size()) *made = fresh;
    // The hook gets the path up to this component, e.g. "a/b" while entering "a/b/c".
    if (after_enter) after_enter(std::string(rel.substr(0, parts[i].data() + parts[i].size() - rel.data())));
  }
  return parts.empty() ? root_ : chain_.back().second;
}

}  // namespace dm
