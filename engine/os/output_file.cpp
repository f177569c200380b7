#include "output_file.hpp"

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

namespace dm::os {

namespace {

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
  std::string link = "/proc/self/fd/" + std::to_string(fd);
  std::string buf(4096, '\0');
  ssize_t n = ::readlink(link.c_str(), buf.data(), buf.size());
  // A name the kernel marks as gone, or one cut short, is no real place to judge by.
  if (n > 0 && static_cast<size_t>(n) < buf.size() && buf[0] == '/') {
    buf.resize(static_cast<size_t>(n));
    if (!buf.ends_with(" (deleted)")) p.where.existing = std::move(buf);
  }
  return p;
}

// A name is one component: never empty, ".", "..", nor holding a "/" or a NUL.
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

// Why something at `path` cannot be used as `wanted` ("a file" or "a folder").
std::unexpected<IoError> refuse_entry(const std::string& path, EntryKind kind, std::string_view wanted) {
  std::string what = kind == EntryKind::Link     ? "a symbolic link, which is never followed"
                     : kind == EntryKind::Folder ? "a folder"
                     : kind == EntryKind::Regular ? "a file"
                                                  : "a device, FIFO or socket";
  return io_fail(IoKind::InvalidInput, path + " is " + what + ", not " + std::string(wanted));
}

constexpr uint64_t kMsdosMagic = 0x4d44;
constexpr uint64_t kExfatMagic = 0x2011BAB0;
constexpr uint64_t kFuseMagic = 0x65735546;

uint64_t fs_type(int fd_on_it) {
  struct statfs fs {};
  if (::fstatfs(fd_on_it, &fs) != 0) return 0;
  return static_cast<uint64_t>(fs.f_type);
}

// File systems that keep no owner per file (FAT, exFAT, NTFS through the kernel): every file
// shows the owner the mount was given, so the owner tells nothing of who made it.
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

// The rule of check_own for a file's stat; `fd_on_it` is any descriptor on its file system.
IoStatus own_file(const std::string& path, const struct stat& st, bool one_link, int fd_on_it) {
  std::string why;
  if (st.st_uid != ::geteuid() && !keeps_no_owners(fd_on_it)) why = "it belongs to another user";
  else if (one_link && st.st_nlink != 1) why = "it has other names (hard links) that would be written through";
  if (why.empty()) return {};
  return io_fail(IoKind::InvalidInput, path + " is not the user's own file: " + why);
}

}  // namespace

OutputFile& OutputFile::operator=(OutputFile&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = o.fd_;
    o.fd_ = -1;
  }
  return *this;
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
}

IoResult<OutputFile> OutputFile::open_read_write(const std::string& path) {
  auto [dir, name] = split_path(path);
  auto folder = FolderHandle::open(dir.empty() ? "." : dir);
  if (!folder) return std::unexpected(folder.error());
  return folder->open_image(name);
}

IoStatus OutputFile::write_all(std::span<const uint8_t> bytes) const {
  size_t done = 0;
  while (done < bytes.size()) {
    size_t want = std::min<size_t>(bytes.size() - done, 0x7ffff000);
    ssize_t n = ::write(fd_, bytes.data() + done, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return os_fail(errno);
    // A regular file answers 0 only when nothing more fits.
    if (n == 0) return os_fail(ENOSPC);
    done += static_cast<size_t>(n);
  }
  return {};
}

IoStatus OutputFile::set_modified(int64_t seconds, uint32_t nanoseconds) const {
  struct timespec times[2] = {};
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(seconds);
  times[1].tv_nsec = static_cast<long>(nanoseconds);
  if (::futimens(fd_, times) != 0) return os_fail(errno);
  return {};
}

IoStatus OutputFile::close() {
  if (fd_ < 0) return {};
  int fd = fd_;
  fd_ = -1;
  // Linux frees the descriptor even when close fails, so it is never retried.
  if (::close(fd) != 0 && errno != EINTR) return os_fail(errno);
  return {};
}

IoResult<uint64_t> OutputFile::pwrite_some(uint64_t offset, std::span<const uint8_t> bytes) const {
  if (offset > static_cast<uint64_t>(INT64_MAX)) return os_fail(EFBIG);
  size_t want = std::min<size_t>(bytes.size(), 0x7ffff000);
  ssize_t n = ::pwrite(fd_, bytes.data(), want, static_cast<off_t>(offset));
  if (n < 0) return os_fail(errno);
  return static_cast<uint64_t>(n);
}

IoResult<uint64_t> OutputFile::pread_some(uint64_t offset, std::span<uint8_t> bytes) const {
  if (offset > static_cast<uint64_t>(INT64_MAX)) return os_fail(EFBIG);
  const size_t want = std::min<size_t>(bytes.size(), 0x7ffff000);
  for (;;) {
    const ssize_t n = ::pread(fd_, bytes.data(), want, static_cast<off_t>(offset));
    if (n >= 0) return static_cast<uint64_t>(n);
    if (errno != EINTR) return os_fail(errno);
  }
}

IoStatus OutputFile::sync() const { return fsync_fd(fd_); }

void OutputFile::start_writeback(uint64_t offset, uint64_t len) const {
  if (offset > static_cast<uint64_t>(INT64_MAX) || len > static_cast<uint64_t>(INT64_MAX) - offset) return;
  (void)::sync_file_range(fd_, static_cast<off_t>(offset), static_cast<off_t>(len), SYNC_FILE_RANGE_WRITE);
}

IoResult<uint64_t> OutputFile::length() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return os_fail(errno);
  return st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

IoStatus OutputFile::set_length(uint64_t len) const {
  if (len > static_cast<uint64_t>(INT64_MAX)) return os_fail(EFBIG);
  for (;;) {
    if (::ftruncate(fd_, static_cast<off_t>(len)) == 0) return {};
    if (errno != EINTR) return os_fail(errno);
  }
}

IoResult<LockState> OutputFile::try_lock() const {
  for (;;) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return LockState::Held;
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return LockState::Busy;
    if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS) return LockState::Unsupported;
    return os_fail(errno);
  }
}

IoResult<OpenedPlace> OutputFile::place() const { return opened_place(fd_); }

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

IoStatus check_own(const std::string& path, int fd, bool one_link) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return os_fail(errno);
  return own_file(path, st, one_link, fd);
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

IoResult<bool> FolderHandle::holds_other_than(std::string_view except) const {
  const int fd = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return os_fail(errno);
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const int err = errno;
    ::close(fd);
    return os_fail(err);
  }
  bool other = false;
  errno = 0;
  while (const struct dirent* d = ::readdir(dir)) {
    const std::string_view n(d->d_name);
    if (n == "." || n == ".." || n == except) continue;
    other = true;
    break;
  }
  const int err = errno;
  ::closedir(dir);
  if (!other && err != 0) return os_fail(err);
  return other;
}

IoResult<std::vector<std::string>> FolderHandle::names_like(std::string_view prefix, std::string_view suffix) const {
  const int fd = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return os_fail(errno);
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const int err = errno;
    ::close(fd);
    return os_fail(err);
  }
  std::vector<std::string> out;
  errno = 0;
  while (const struct dirent* d = ::readdir(dir)) {
    const std::string_view n(d->d_name);
    if (n.size() >= prefix.size() + suffix.size() && n.starts_with(prefix) && n.ends_with(suffix)) out.emplace_back(n);
    errno = 0;
  }
  const int err = errno;
  ::closedir(dir);
  if (err != 0) return os_fail(err);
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

ReservedFile::ReservedFile(const FolderHandle& folder, std::string name, std::string tmp_name, mode_t mode)
    : folder_(folder), name_(std::move(name)), tmp_name_(std::move(tmp_name)), mode_(mode) {}

ReservedFile::~ReservedFile() { drop(); }

void ReservedFile::drop() {
  if (!tmp_.is_open()) return;
  (void)tmp_.close();
  (void)folder_.remove(tmp_name_);
  held_ = 0;
}

IoStatus ReservedFile::make_temporary() {
  struct stat st {};
  if (::fstatat(folder_.fd_, tmp_name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    // Only a regular file of the user's own is taken for one a crash left; another name of it
    // elsewhere keeps its bytes, as only this name goes.
    if (!S_ISREG(st.st_mode)) return refuse_entry(folder_.path_of(tmp_name_), entry_of(st).kind, "a file");
    if (auto own = own_file(folder_.path_of(tmp_name_), st, false, folder_.fd_); !own) return own;
    if (auto r = folder_.remove(tmp_name_); !r && r.error().os_code != ENOENT) return r;
  } else if (errno != ENOENT) {
    return os_fail(errno);
  }
  auto tmp = folder_.create_new(tmp_name_, mode_);
  if (!tmp) return std::unexpected(tmp.error());
  tmp_ = std::move(*tmp);
  held_ = 0;
  return {};
}

IoStatus ReservedFile::allocate(uint64_t len) {
  if (len > static_cast<uint64_t>(INT64_MAX)) return os_fail(EFBIG);
  int r = 0;
  do {
    r = ::fallocate(tmp_.fd_, 0, 0, static_cast<off_t>(len));
  } while (r != 0 && errno == EINTR);
  if (r == 0) return {};
  if (errno != EOPNOTSUPP && errno != ENOSYS) return os_fail(errno);
  // No fallocate here (FAT, exFAT, some FUSE file systems): zeros written hold the room too.
  static constexpr size_t kChunk = 64 << 10;
  static const std::vector<uint8_t> zeros(kChunk, 0);
  for (uint64_t at = held_; at < len;) {
    auto n = tmp_.pwrite_some(at, std::span<const uint8_t>(zeros).first(static_cast<size_t>(std::min<uint64_t>(kChunk, len - at))));
    if (!n && n.error().is_interrupted()) continue;
    if (!n) return std::unexpected(n.error());
    if (*n == 0) return os_fail(ENOSPC);
    at += *n;
  }
  return {};
}

IoStatus ReservedFile::reserve(uint64_t need, uint64_t grow_to) {
  if (held_ >= need) return {};
  if (!tmp_.is_open())
    if (auto m = make_temporary(); !m) return m;
  const uint64_t target = std::max(need, grow_to);
  if (auto a = allocate(target); !a) {
    // What was held before stays held; whatever part of the growth was taken goes back.
    (void)tmp_.set_length(held_);
    if (held_ == 0) drop();
    return a;
  }
  held_ = target;
  return {};
}

IoStatus ReservedFile::replace(std::span<const uint8_t> bytes) {
  if (!tmp_.is_open())
    if (auto m = make_temporary(); !m) return m;
  // A half-written file left beside the real one would only fill a disk that is already full
  // and puzzle whoever looks into the folder; the file at the name is still the valid one.
  auto abandon = [&](IoStatus why) {
    (void)tmp_.close();
    (void)folder_.remove(tmp_name_);
    held_ = 0;
    return why;
  };
  uint64_t done = 0;
  while (done < bytes.size()) {
    auto n = tmp_.pwrite_some(done, bytes.subspan(static_cast<size_t>(done)));
    if (!n && n.error().is_interrupted()) continue;
    if (!n) return abandon(std::unexpected(n.error()));
    if (*n == 0) return abandon(io_fail(IoKind::Other, "nothing could be written to " + folder_.path_of(tmp_name_)));
    done += *n;
  }
  // The room held past the text goes back; the file is exactly the text, as one never held.
  if (held_ > bytes.size())
    if (auto t = tmp_.set_length(bytes.size()); !t) return abandon(t);
  auto synced = tmp_.sync();
  // close can report a delayed write error on some file systems (NFS); count it too.
  auto closed = tmp_.close();
  held_ = 0;
  if (!synced) return abandon(synced);
  if (!closed) return abandon(closed);
  if (auto r = folder_.rename(tmp_name_, name_); !r) return abandon(r);
  // The rename is durable only once the folder is. Folders on file systems that cannot sync
  // them answer EINVAL; the rename itself has then already done all that can be done.
  auto s = fsync_fd(folder_.fd_);
  if (!s && s.error().os_code != EINVAL && s.error().os_code != EROFS) return s;
  return {};
}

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

uint64_t random_u64() {
  uint64_t v = 0;
  size_t got = 0;
  auto* p = reinterpret_cast<unsigned char*>(&v);
  while (got < sizeof v) {
    ssize_t n = ::getrandom(p + got, sizeof v - got, 0);
    if (n > 0) got += static_cast<size_t>(n);
    else if (n < 0 && errno != EINTR) break;
  }
  if (got == sizeof v) return v;
  // No kernel source (seccomp, old kernels): the clock and a library random device still make a
  // clash with another process unlikely; the names are opened exclusively in any case.
  std::random_device rd;
  return (static_cast<uint64_t>(rd()) << 32) ^ rd() ^ static_cast<uint64_t>(::time(nullptr)) ^
         static_cast<uint64_t>(::getpid());
}

}  // namespace dm::os
