// Every file the program writes, and the one way it makes them. A folder the user named is
// opened once, as a handle; everything below it (the image, the mapfile and its temporary file,
// the report, the save's folders and files) is reached from that handle one name at a time with
// openat and O_NOFOLLOW, so no symbolic link, and no link swapped in later, can redirect a
// write. New files are created with O_EXCL; a link, FIFO, device or folder where a file of ours
// should be is an error that names it and is never followed. A file made in a folder lies on
// that folder's file system, which the caller checks once against the source's volumes; each
// file's own descriptor is checked to be on it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../io_error.hpp"
#include "file.hpp"
#include "output_file.hpp"

namespace dm::os {

// What lies at a name in a folder, a link not followed.
enum class EntryKind : uint8_t { Missing, Regular, Folder, Link, Other };
struct EntryInfo {
  EntryKind kind = EntryKind::Missing;
  uint64_t size = 0;  // of a regular file
  // Which file it is and whose, as the file system shows them.
  uint64_t ino = 0;
  int64_t mtime_secs = 0;
  uint32_t uid = 0;
  uint64_t links = 0;
};

// An open folder that outputs are made in. Its path is kept only to name things in messages.
class FolderHandle {
 public:
  FolderHandle() = default;
  FolderHandle(FolderHandle&& o) noexcept;
  FolderHandle& operator=(FolderHandle&& o) noexcept;
  FolderHandle(const FolderHandle&) = delete;
  FolderHandle& operator=(const FolderHandle&) = delete;
  ~FolderHandle();

  // The folder the user named, O_RDONLY | O_DIRECTORY | O_CLOEXEC. Links in the path the user
  // typed or picked are followed, as for any path a person gives; nothing below it is. An
  // empty path is refused.
  static IoResult<FolderHandle> open(const std::string& path);
  // The same, every missing folder of the path made first: the nearest folder that exists is
  // opened as above, and each missing part below it is made and entered with make_folder.
  static IoResult<FolderHandle> open_making(const std::string& path);

  // The folder `name` in this one, entered with O_NOFOLLOW; made (mode 0777 less the umask)
  // when missing and `make` says so. `made` tells whether this call made it. Anything but a
  // folder at the name, a link to one included, is an InvalidInput error naming it.
  IoResult<FolderHandle> folder(std::string_view name, bool make, bool* made = nullptr) const;
  // What is at the name, links not followed.
  IoResult<EntryInfo> entry(std::string_view name) const;
  // A new file, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW: EEXIST when anything, a link too,
  // has the name, so no file of the user's is ever opened or truncated.
  IoResult<OutputFile> create_new(std::string_view name, mode_t mode) const;
  // The image: O_RDWR | O_NOFOLLOW | O_NONBLOCK, made new (O_CREAT | O_EXCL, mode 0600) where
  // nothing has the name, never truncated (an image being resumed keeps its bytes). Anything
  // but a regular file at the name is refused before the open and again on the descriptor, so
  // no device or FIFO is ever opened for writing; so is an existing file that is not the
  // user's own (check_own on the descriptor), which is otherwise made 0600.
  IoResult<OutputFile> open_image(std::string_view name) const;
  // Whether the regular file at the name, asked by name (links not followed), is the user's
  // own with one link (check_own); nothing there, or no regular file, passes. For a clear
  // answer before an open; what decides is the check on the open descriptor.
  IoStatus check_own_file(std::string_view name) const;
  // A file of ours read back (the mapfile): O_RDONLY | O_NOFOLLOW | O_NONBLOCK, a regular file
  // only. NotFound when nothing has the name.
  IoResult<File> open_read(std::string_view name) const;
  // renameat within this folder: replaces a file (or a link, never followed) at `to`.
  IoStatus rename(std::string_view from, std::string_view to) const;
  // The file `from` takes the name `to` only where nothing has it: EEXIST otherwise, and
  // nothing at `to` is replaced. renameat2 with RENAME_NOREPLACE; where the file system refuses
  // that flag (EINVAL: FUSE file systems without rename2, such as exfat-fuse and ntfs-3g), a
  // hard link then the unlink of `from`; where it has no hard links either (FAT, exFAT), a
  // look at `to` just before a plain rename, the best such a file system allows.
  IoStatus rename_new(std::string_view from, std::string_view to) const;
  // A record file of the program's own in this folder, for reading and appending (O_RDWR |
  // O_APPEND | O_CREAT | O_NOFOLLOW, mode 0600): a regular file of the user the program runs
  // as (any owner where the volume keeps none: keeps_owners) with a single link, else an
  // InvalidInput error naming what it is, so that no file of another user, and none shared
  // through a hard link, is ever written or believed.
  IoResult<OutputFile> open_own_record(std::string_view name) const;
  // Whether the folder holds any entry but "." and ".." and `except`.
  IoResult<bool> holds_other_than(std::string_view except) const;
  // The names in the folder that begin with `prefix` and end with `suffix`.
  IoResult<std::vector<std::string>> names_like(std::string_view prefix, std::string_view suffix) const;
  // Whether the owner the file system shows for a file tells who made it. FAT, exFAT and NTFS
  // keep none, nor do FUSE volumes mounted to show every file as one user's (exfat-fuse with
  // uid=): a file made here to look is then shown as another's.
  bool keeps_owners() const;
  // Whether a file keeps its inode number across mounts; FAT and exFAT make them up at each
  // mount, and so may any FUSE file system.
  bool keeps_inodes() const;
  // unlinkat of a file or a link (never what it points to).
  IoStatus remove(std::string_view name) const;
  // Replaces the file `name` with `bytes` so that a crash leaves either the old or the new file
  // whole: a stale regular file at `tmp_name` is removed, the temporary file is created new
  // (mode), written, fsynced and renamed over `name`, and the folder is fsynced. A failure
  // before the rename leaves `name` untouched and removes the temporary file.
  IoStatus replace_file(std::string_view name, std::string_view tmp_name, std::span<const uint8_t> bytes,
                        mode_t mode) const;

  // syncfs: every written byte and every change of the whole file system is on the device when
  // this succeeds. It reports a writeback error of any file of that file system since the
  // previous call through this handle (or since the open), so a failure cannot be pinned on one
  // file.
  IoStatus sync_filesystem() const;
  // st_dev of the folder, read at the open: the file system that files made in it are on.
  uint64_t device() const { return dev_; }
  IoResult<OpenedPlace> place() const;
  // The path it was reached by, for messages.
  const std::string& path() const { return path_; }
  std::string path_of(std::string_view name) const;

 private:
  friend class ReservedFile;
  FolderHandle(int fd, uint64_t dev, std::string path) : fd_(fd), dev_(dev), path_(std::move(path)) {}
  // A file made or opened here must lie on this folder's file system.
  IoStatus check_here(int fd) const;
  // The descriptor of the regular file at name, opened with flags, O_NOFOLLOW and O_CLOEXEC; a
  // link or anything but a regular file there is refused, naming what it is.
  IoResult<int> open_regular(std::string_view name, int flags, mode_t mode) const;
  template <typename Fn>
  IoStatus each_name(Fn&& fn) const;
  int fd_ = -1;
  uint64_t dev_ = 0;
  std::string path_;
};
// Writes the file `path` with `bytes` in the user's folder that holds it: through a temporary
// file and a rename (FolderHandle::replace_file), so a link at the name is replaced, never
// followed, and no half-written file ever has the name.
IoStatus replace_file(const std::string& path, const std::string& tmp_path, std::span<const uint8_t> bytes,
                      mode_t mode = kPrivateFileMode);
// The folder part and the last name of a path ("" and the path when it has no slash; "/" for
// a file in the root).
std::pair<std::string, std::string> split_path(const std::string& path);
}  // namespace dm::os
