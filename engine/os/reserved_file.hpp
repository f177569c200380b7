// Room held ahead on a destination for the next version of a file replaced whole (the
// mapfile), so that a full destination never leaves it without a place to go.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>

#include "../io_error.hpp"
#include "folder_handle.hpp"
#include "output_file.hpp"

namespace dm::os {

// A file replaced whole (the mapfile) whose next version always finds room on its volume.
// Its temporary file is made ahead of the save and kept allocated (fallocate; zeros written
// where the file system has no fallocate) to a size the caller names, so that when the
// destination fills up, the save writes into space already held rather than asking for
// more. A replace writes the bytes into that file (or a new one when none is held), cuts it
// to their length, fsyncs it, renames it over the name and fsyncs the folder; the
// reservation is then the file and is no longer held. The temporary file is ours alone: a
// stale one of the user's own (a crash) is removed, anything else at its name refused.
class ReservedFile {
 public:
  // `folder` must outlive this.
  ReservedFile(const FolderHandle& folder, std::string name, std::string tmp_name, mode_t mode);
  ReservedFile(const ReservedFile&) = delete;
  ReservedFile& operator=(const ReservedFile&) = delete;
  // A reservation still held is removed: it would only take room and puzzle the user.
  ~ReservedFile();

  // At least `need` bytes held: when less is, the temporary file is made (if missing) and
  // grown to `grow_to` (at least `need`). A failure (StorageFull where there is no room)
  // keeps whatever was held before the call.
  IoStatus reserve(uint64_t need, uint64_t grow_to);
  uint64_t reserved() const { return held_; }
  IoStatus replace(std::span<const uint8_t> bytes);

 private:
  // The temporary file made new, a stale one of the user's own removed first.
  IoStatus make_temporary();
  // Grows the open temporary file to `len` bytes of held room.
  IoStatus allocate(uint64_t len);
  void drop();

  const FolderHandle& folder_;
  std::string name_;
  std::string tmp_name_;
  mode_t mode_;
  OutputFile tmp_;
  uint64_t held_ = 0;
};
}  // namespace dm::os
