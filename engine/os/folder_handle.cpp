#include "folder_handle.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <random>
#include <vector>

#include "output_checks.hpp"

namespace dm::os {

using namespace detail;

FolderHandle::FolderHandle(FolderHandle&& o) noexcept : fd_(o.fd_), dev_(o.dev_), path_(std::move(o.path_)) {
  o.fd_ = -1;
}

FolderHandle& FolderHandle::operator=(FolderHandle&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = o.fd_;
    dev_ = o.dev_;
    path_ = std::move(o.path_);
    o.fd_ = -1;
  }
  return *this;
}

FolderHandle::~FolderHandle() {
  if (fd_ >= 0) ::close(fd_);
}

IoResult<FolderHandle> FolderHandle::open(const std::string& path) {
  if (path.empty()) return io_fail(IoKind::InvalidInput, "no folder was given");
  if (path.find('\0') != std::string::npos) return not_a_name(path);
  int fd = openat_retrying(AT_FDCWD, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return os_fail(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    return os_fail(err);
  }
  return FolderHandle(fd, static_cast<uint64_t>(st.st_dev), path);
}

IoResult<FolderHandle> FolderHandle::open_making(const std::string& path) {
  auto opened = open(path);
  if (opened || opened.error().os_code != ENOENT) return opened;
  // The nearest folder that exists, then each missing part below it, one name at a time.
  std::string base = path;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  auto [dir, name] = split_path(base);
  if (name.empty() || name == "." || name == "..") return opened;
  auto parent = open_making(dir.empty() ? "." : dir);
  if (!parent) return std::unexpected(parent.error());
  return parent->folder(name, true);
}

std::string FolderHandle::path_of(std::string_view name) const {
  std::string out = path_;
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return out;
}

IoStatus FolderHandle::check_here(int fd) const {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return os_fail(errno);
  if (static_cast<uint64_t>(st.st_dev) != dev_)
    return io_fail(IoKind::InvalidInput, "a file made in " + path_ + " lies on another file system");
  return {};
}

IoResult<FolderHandle> FolderHandle::folder(std::string_view name, bool make, bool* made) const {
  if (made != nullptr) *made = false;
  if (!is_plain_name(name)) return not_a_name(name);
  const std::string n(name);
  bool fresh = false;
  if (make) {
    if (::mkdirat(fd_, n.c_str(), 0777) == 0) fresh = true;
    else if (errno != EEXIST) return os_fail(errno);
  }
  int fd = openat_retrying(fd_, n, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
  if (fd < 0) {
    int err = errno;
    if (err == ELOOP || err == ENOTDIR) {
      if (auto e = entry(name); e && e->kind != EntryKind::Folder) return refuse_entry(path_of(name), e->kind, "a folder");
    }
    return os_fail(err);
  }
  FolderHandle out(fd, 0, path_of(name));
  struct stat st {};
  if (::fstat(fd, &st) != 0) return os_fail(errno);
  out.dev_ = static_cast<uint64_t>(st.st_dev);
  if (made != nullptr) *made = fresh;
  return out;
}

IoResult<EntryInfo> FolderHandle::entry(std::string_view name) const {
  if (!is_plain_name(name)) return not_a_name(name);
  struct stat st {};
  if (::fstatat(fd_, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return EntryInfo{};
    return os_fail(errno);
  }
  return entry_of(st);
}

IoResult<OutputFile> FolderHandle::create_new(std::string_view name, mode_t mode) const {
  if (!is_plain_name(name)) return not_a_name(name);
  int fd = openat_retrying(fd_, std::string(name), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return os_fail(errno);
  OutputFile f(fd);
  if (auto c = check_here(fd); !c) return std::unexpected(c.error());
  return f;
}

IoResult<OutputFile> FolderHandle::open_image(std::string_view name) const {
  auto e = entry(name);
  if (!e) return std::unexpected(e.error());
  if (e->kind != EntryKind::Missing && e->kind != EntryKind::Regular) return refuse_entry(path_of(name), e->kind, "a file");
  // Asked by name first only so that another user's file is refused as such rather than with
  // whatever its mode makes the open answer; the open descriptor below decides.
  if (auto own = check_own_file(name); !own) return std::unexpected(own.error());
  // A file this open creates is ours by its making, whatever owner the file system shows (a
  // FAT volume mounted for everyone gives every file the mount's owner).
  const int made = openat_retrying(fd_, std::string(name), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                                   kPrivateFileMode);
  if (made >= 0) {
    OutputFile f(made);
    if (auto c = check_here(made); !c) return std::unexpected(c.error());
    return f;
  }
  if (errno != EEXIST) return os_fail(errno);
  auto fd = open_regular(name, O_RDWR | O_NONBLOCK, 0);
  if (!fd) return std::unexpected(fd.error());
  OutputFile f(*fd);
  if (auto c = check_here(*fd); !c) return std::unexpected(c.error());
  if (auto own = check_own(path_of(name), *fd, true); !own) return std::unexpected(own.error());
  // An image left with looser rights (by another tool, or made before this rule) is made the
  // user's alone before a byte of the disk goes into it.
  if (::fchmod(*fd, kPrivateFileMode) != 0) return os_fail(errno);
  return f;
}

IoStatus FolderHandle::check_own_file(std::string_view name) const {
  if (!is_plain_name(name)) return not_a_name(name);
  struct stat st {};
  if (::fstatat(fd_, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return {};
    return os_fail(errno);
  }
  if (!S_ISREG(st.st_mode)) return {};
  return own_file(path_of(name), st, true, fd_);
}

IoResult<File> FolderHandle::open_read(std::string_view name) const {
  if (!is_plain_name(name)) return not_a_name(name);
  auto fd = open_regular(name, O_RDONLY | O_NONBLOCK, 0);
  if (!fd) return std::unexpected(fd.error());
  return File(*fd);
}

IoResult<int> FolderHandle::open_regular(std::string_view name, int flags, mode_t mode) const {
  const int fd = openat_retrying(fd_, std::string(name), flags | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) {
    const int err = errno;
    if (err == ELOOP) return refuse_entry(path_of(name), EntryKind::Link, "a file");
    return os_fail(err);
  }
  struct stat st {};
  const int got = ::fstat(fd, &st);
  const int err = errno;
  if (got == 0 && S_ISREG(st.st_mode)) return fd;
  ::close(fd);
  if (got != 0) return os_fail(err);
  return refuse_entry(path_of(name), entry_of(st).kind, "a file");
}

IoStatus FolderHandle::rename(std::string_view from, std::string_view to) const {
  if (!is_plain_name(from)) return not_a_name(from);
  if (!is_plain_name(to)) return not_a_name(to);
  if (::renameat(fd_, std::string(from).c_str(), fd_, std::string(to).c_str()) != 0) return os_fail(errno);
  return {};
}

IoStatus FolderHandle::rename_new(std::string_view from, std::string_view to) const {
  if (!is_plain_name(from)) return not_a_name(from);
  if (!is_plain_name(to)) return not_a_name(to);
  const std::string f(from), t(to);
  if (::renameat2(fd_, f.c_str(), fd_, t.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS) return os_fail(errno);
  if (::linkat(fd_, f.c_str(), fd_, t.c_str(), 0) == 0) {
    // The file has both names now; the temporary one goes. Should that fail, the file is at
    // its own name all the same.
    (void)::unlinkat(fd_, f.c_str(), 0);
    return {};
  }
  if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK) return os_fail(errno);
  // No way to refuse a name atomically here: a look first, so that at least nothing that
  // was there before is replaced.
  auto there = entry(to);
  if (!there) return std::unexpected(there.error());
  if (there->kind != EntryKind::Missing) return os_fail(EEXIST);
  if (::renameat(fd_, f.c_str(), fd_, t.c_str()) != 0) return os_fail(errno);
  return {};
}

IoResult<OutputFile> FolderHandle::open_own_record(std::string_view name) const {
  if (!is_plain_name(name)) return not_a_name(name);
  auto fd = open_regular(name, O_RDWR | O_APPEND | O_CREAT | O_NONBLOCK, kPrivateFileMode);
  if (!fd) return std::unexpected(fd.error());
  OutputFile f(*fd);
  if (auto c = check_here(*fd); !c) return std::unexpected(c.error());
  struct stat st {};
  if (::fstat(*fd, &st) != 0) return os_fail(errno);
  if (st.st_uid != ::geteuid() && keeps_owners())
    return io_fail(IoKind::InvalidInput, path_of(name) + " belongs to another user");
  if (st.st_nlink != 1) return io_fail(IoKind::InvalidInput, path_of(name) + " has other names (hard links)");
  return f;
}

// Calls fn with each name in the folder (not "." and ".."), until it answers false.
template <typename Fn>
IoStatus FolderHandle::each_name(Fn&& fn) const {
  const int fd = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return os_fail(errno);
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const int err = errno;
    ::close(fd);
    return os_fail(err);
  }
  int err = 0;
  errno = 0;
  while (const struct dirent* d = ::readdir(dir)) {
    const std::string_view n(d->d_name);
    if (n != "." && n != ".." && !fn(n)) break;
    errno = 0;
  }
  err = errno;
  ::closedir(dir);
  if (err != 0) return os_fail(err);
  return {};
}

IoResult<bool> FolderHandle::holds_other_than(std::string_view except) const {
  bool other = false;
  auto read = each_name([&](std::string_view n) {
    other = n != except;
    return !other;
  });
  // A name found before a failed read still answers.
  if (!read && !other) return std::unexpected(read.error());
  return other;
}

IoResult<std::vector<std::string>> FolderHandle::names_like(std::string_view prefix, std::string_view suffix) const {
  std::vector<std::string> out;
  auto read = each_name([&](std::string_view n) {
    if (n.size() >= prefix.size() + suffix.size() && n.starts_with(prefix) && n.ends_with(suffix)) out.emplace_back(n);
    return true;
  });
  if (!read) return std::unexpected(read.error());
  return out;
}

bool FolderHandle::keeps_owners() const {
  if (keeps_no_owners(fd_)) return false;
  if (fs_type(fd_) != kFuseMagic) return true;
  // A FUSE volume may show every file as the mount's user: a file made here to see tells.
  const std::string probe = ".dunmarrow-owner-" + std::to_string(random_u64());
  const int fd = openat_retrying(fd_, probe, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateFileMode);
  if (fd < 0) return true;
  struct stat st {};
  const bool shown_as_ours = ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid();
  ::close(fd);
  (void)::unlinkat(fd_, probe.c_str(), 0);
  return shown_as_ours;
}

bool FolderHandle::keeps_inodes() const {
  const uint64_t type = fs_type(fd_);
  return type != 0 && type != kMsdosMagic && type != kExfatMagic && type != kFuseMagic;
}

IoStatus FolderHandle::remove(std::string_view name) const {
  if (!is_plain_name(name)) return not_a_name(name);
  if (::unlinkat(fd_, std::string(name).c_str(), 0) != 0) return os_fail(errno);
  return {};
}

IoStatus FolderHandle::replace_file(std::string_view name, std::string_view tmp_name, std::span<const uint8_t> bytes,
                                    mode_t mode) const {
  // The temporary file is ours alone: one left by a crash goes; anything else at its name (a
  // link, a folder, a FIFO) is refused, never followed or truncated.
  auto old = entry(tmp_name);
  if (!old) return std::unexpected(old.error());
  if (old->kind == EntryKind::Regular) {
    if (auto r = remove(tmp_name); !r && r.error().os_code != ENOENT) return r;
  } else if (old->kind != EntryKind::Missing) {
    return refuse_entry(path_of(tmp_name), old->kind, "a file");
  }
  auto tmp = create_new(tmp_name, mode);
  if (!tmp) return std::unexpected(tmp.error());
  // A half-written file left beside the real one would only fill a disk that is already full
  // and puzzle whoever looks into the folder; the file at `name` is still the valid one.
  auto abandon = [&](IoStatus why) {
    (void)remove(tmp_name);
    return why;
  };
  uint64_t done = 0;
  while (done < bytes.size()) {
    auto n = tmp->pwrite_some(done, bytes.subspan(static_cast<size_t>(done)));
    if (!n && n.error().is_interrupted()) continue;
    if (!n) {
      (void)tmp->close();
      return abandon(std::unexpected(n.error()));
    }
    if (*n == 0) {
      (void)tmp->close();
      return abandon(io_fail(IoKind::Other, "nothing could be written to " + path_of(tmp_name)));
    }
    done += *n;
  }
  auto synced = tmp->sync();
  // close can report a delayed write error on some file systems (NFS); count it too.
  auto closed = tmp->close();
  if (!synced) return abandon(synced);
  if (!closed) return abandon(closed);
  if (auto r = rename(tmp_name, name); !r) return abandon(r);
  // The rename is durable only once the folder is. Folders on file systems that cannot sync
  // them answer EINVAL; the rename itself has then already done all that can be done.
  auto s = fsync_fd(fd_);
  if (!s && s.error().os_code != EINVAL && s.error().os_code != EROFS) return s;
  return {};
}

IoStatus FolderHandle::sync_filesystem() const {
  for (;;) {
    if (::syncfs(fd_) == 0) return {};
    if (errno != EINTR) return os_fail(errno);
  }
}

IoResult<OpenedPlace> FolderHandle::place() const { return opened_place(fd_); }

IoStatus replace_file(const std::string& path, const std::string& tmp_path, std::span<const uint8_t> bytes,
                      mode_t mode) {
  auto [dir, name] = split_path(path);
  auto [tmp_dir, tmp_name] = split_path(tmp_path);
  if (tmp_dir != dir) return io_fail(IoKind::InvalidInput, "the temporary file must lie beside " + path);
  auto folder = FolderHandle::open(dir.empty() ? "." : dir);
  if (!folder) return std::unexpected(folder.error());
  return folder->replace_file(name, tmp_name, bytes, mode);
}

std::pair<std::string, std::string> split_path(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return {"", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace dm::os
