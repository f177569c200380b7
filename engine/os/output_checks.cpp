/*
 * Helpers shared by the output code: EINTR-retrying openat and fsync, the identity of an opened
 * file, name and entry checks with their refusal messages, and the ownership rule behind
 * check_own. The identity is the device and inode, plus the file's /proc name while it still has
 * one. own_file accepts another user's file only on a file system that keeps no owners, and it can
 * also demand a single hard link.
 */
#include "output_checks.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>

namespace dm::os::detail {

// Returns the raw descriptor, or -1 with errno left from openat for the caller to read.
int openat_retrying(int dir, const std::string& name, int flags, mode_t mode) {
  for (;;) {
    int fd = ::openat(dir, name.c_str(), flags, mode);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

IoStatus fsync_fd(int fd) {
  for (;;) {
    if (::fsync(fd) == 0) return {};
    if (errno != EINTR) return os_fail(errno);
  }
}

IoResult<OpenedPlace> opened_place(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return os_fail(errno);
  OpenedPlace p;
  p.where.fs = dev_num(st.st_dev);
  p.ino = st.st_ino;
  // /proc/self/fd/N names the file the descriptor refers to now, even after a rename.
  std::string link = "/proc/self/fd/" + std::to_string(fd);
  std::string buf(4096, '\0');
  // readlink writes no terminating NUL and returns a byte count. Non-file objects read back as
  // names like "socket:[123]", which the '/' test below rejects; where.existing then stays unset.
  ssize_t n = ::readlink(link.c_str(), buf.data(), buf.size());
  // A name the kernel marks as gone, or one cut short, is no real place to judge by.
  if (n > 0 && static_cast<size_t>(n) < buf.size() && buf[0] == '/') {
    buf.resize(static_cast<size_t>(n));
    if (!buf.ends_with(" (deleted)")) p.where.existing = std::move(buf);
  }
  return p;
}

bool is_plain_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

std::unexpected<IoError> not_a_name(std::string_view name) {
  return io_fail(IoKind::InvalidInput, "\"" + std::string(name) + "\" is not a file name");
}

EntryInfo entry_of(const struct stat& st) {
  EntryInfo e;
  if (S_ISREG(st.st_mode)) {
    e.kind = EntryKind::Regular;
    // A negative st_size is clamped to 0.
    e.size = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
  } else if (S_ISDIR(st.st_mode)) {
    e.kind = EntryKind::Folder;
  } else if (S_ISLNK(st.st_mode)) {
    e.kind = EntryKind::Link;
  } else {
    e.kind = EntryKind::Other;
  }
  e.ino = static_cast<uint64_t>(st.st_ino);
  e.mtime_secs = static_cast<int64_t>(st.st_mtim.tv_sec);
  e.uid = static_cast<uint32_t>(st.st_uid);
  e.links = static_cast<uint64_t>(st.st_nlink);
  return e;
}

std::unexpected<IoError> refuse_entry(const std::string& path, EntryKind kind, std::string_view wanted) {
  std::string what = kind == EntryKind::Link     ? "a symbolic link, which is never followed"
                     : kind == EntryKind::Folder ? "a folder"
                     : kind == EntryKind::Regular ? "a file"
                                                  : "a device, FIFO or socket";
  return io_fail(IoKind::InvalidInput, path + " is " + what + ", not " + std::string(wanted));
}


uint64_t fs_type(int fd_on_it) {
  struct statfs fs {};
  if (::fstatfs(fd_on_it, &fs) != 0) return 0;
  return static_cast<uint64_t>(fs.f_type);
}

bool keeps_no_owners(int fd_on_it) {
  switch (fs_type(fd_on_it)) {
    case kMsdosMagic:
    case kExfatMagic:
    case 0x7366746e:  // NTFS3_SUPER_MAGIC
    case 0x5346544e:  // NTFS_SB_MAGIC
      return true;
    default:
      return false;
  }
}

IoStatus own_file(const std::string& path, const struct stat& st, bool one_link, int fd_on_it) {
  std::string why;
  // If one euid owns the file and runs the check, it passes on any file system. A root-owned file
  // checked by another user fails on ext4, but on a FAT mount the owner check is skipped and only
  // the link count can refuse. When both conditions fail, the owner reason is the one reported.
  if (st.st_uid != ::geteuid() && !keeps_no_owners(fd_on_it)) why = "it belongs to another user";
  else if (one_link && st.st_nlink != 1) why = "it has other names (hard links) that would be written through";
  if (why.empty()) return {};
  return io_fail(IoKind::InvalidInput, path + " is not the user's own file: " + why);
}

}  // namespace dm::os::detail
