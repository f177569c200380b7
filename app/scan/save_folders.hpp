// The save's destination and the folders below it. The destination is opened once; every
// folder below it is entered one name at a time from there with O_NOFOLLOW, so a link at a
// folder's name (or one swapped in while the save runs) is an error and never leads out of
// the destination. Each file system a folder lies on is judged once against the source's
// volumes, from the open folder.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/command_error.hpp"
#include "engine/os/disk_host.hpp"
#include "engine/os/folder_handle.hpp"

namespace dm {

using FolderRef = std::shared_ptr<const os::FolderHandle>;

class SaveFolders {
 public:
  // Refuses a folder: "destination-on-source" for one on the disk being recovered.
  using Judge = std::function<std::expected<void, CommandError>(const os::FolderHandle&)>;

  SaveFolders(std::string dest, Judge judge) : dest_(std::move(dest)), judge_(std::move(judge)) {}

  // The folder `rel` below the destination ("" for the destination itself, components joined
  // with "/"), made where missing when `make` says so. `made` tells whether this call made the
  // folder itself. The destination is made with its missing parents the first time.
  std::expected<FolderRef, CommandError> enter(std::string_view rel, bool make, bool* made = nullptr);
  // The last error of enter as an input/output error, for failing a single file rather than
  // the save (a path too long for Linux).
  const std::optional<IoError>& last_io_error() const { return last_io_; }

  // A pause after each folder is entered, for tests that swap a folder for a link meanwhile.
  std::function<void(const std::string& rel)> after_enter;

 private:
  std::expected<void, CommandError> judge(const os::FolderHandle& folder);
  // The destination made with its missing parents, the nearest folder that exists judged
  // before the first of them is made.
  std::expected<os::FolderHandle, CommandError> open_making();
  std::unexpected<CommandError> io(const IoError& e);

  std::string dest_;
  Judge judge_;
  FolderRef root_;
  // The folders last entered below the destination, outermost first, with their names.
  std::vector<std::pair<std::string, FolderRef>> chain_;
  std::unordered_map<uint64_t, bool> judged_;  // by file system: accepted
  std::optional<IoError> last_io_;
};

}  // namespace dm
