/*
 * Answers DiskHost's questions with plain system calls: reads retry on EINTR, and most failures
 * give nothing or an empty list, while `current_dir` and `locate` return the error. `locate`
 * resolves a path one component at a time with lstat, following each link by pushing its target's
 * components back onto the work list, and splits the path into the resolved existing prefix and
 * the part that would still have to be created.
 */
#include "disk_host.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "../bytes.hpp"
#include "file.hpp"

namespace dm::os {

DevNum dev_num(uint64_t dev) { return DevNum{static_cast<uint32_t>(major(dev)), static_cast<uint32_t>(minor(dev))}; }

namespace {

// Empty components are dropped and the leading slash is lost: "/a//b/" gives {"a", "b"}.
std::vector<std::string> split_path(const std::string& p) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    if (j > i) out.push_back(p.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

// Always absolute: {} gives "/", {"a", "b"} gives "/a/b".
std::string join_path(const std::vector<std::string>& parts) {
  if (parts.empty()) return "/";
  std::string out;
  for (const auto& c : parts) out += "/" + c;
  return out;
}

// readlink neither terminates nor reports a cut, so a result that fills the buffer may be cut: the
// buffer doubles from PATH_MAX and gives up with ENAMETOOLONG once it is 1 MiB.
IoResult<std::string> read_link(const std::string& path) {
  std::string buf(PATH_MAX, '\0');
  for (;;) {
    ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
    if (n < 0) return os_fail(errno);
    if (static_cast<size_t>(n) < buf.size()) {
      buf.resize(static_cast<size_t>(n));
      return buf;
    }
    if (buf.size() >= (1u << 20)) return os_fail(ENAMETOOLONG);
    buf.resize(buf.size() * 2);
  }
}

}  // namespace

std::optional<std::string> DiskHost::read_text(const std::string& path, size_t max) const {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  // O_NOCTTY keeps a terminal at this path from becoming the controlling one; the File below owns
  // and closes the descriptor, and Overlong::Cut keeps the first `max` bytes.
  if (fd < 0) return std::nullopt;
  auto text = read_to_end(File(fd), max, Overlong::Cut);
  if (!text) return std::nullopt;
  return std::move(*text);
}

std::vector<std::string> DiskHost::list_dir(const std::string& path) const {
  std::vector<std::string> out;
  DIR* d = ::opendir(path.c_str());
  if (!d) return out;
  // The end of the folder and a read error both stop the loop; what was read so far is returned.
  while (const dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") out.push_back(std::move(name));
  }
  ::closedir(d);
  return out;
}

std::optional<std::string> DiskHost::real_path(const std::string& path) const {
  // With a null buffer realpath allocates the result, which is freed after the copy.
  char* r = ::realpath(path.c_str(), nullptr);
  if (!r) return std::nullopt;
  std::string out = r;
  std::free(r);
  return out;
}

bool DiskHost::exists(const std::string& path) const {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::optional<DevNum> DiskHost::block_device_number(const std::string& path) const {
  struct stat st {};
  // stat follows links, so a name under /dev/disk/by-label gives the number of the device it
  // points to.
  if (::stat(path.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) return std::nullopt;
  return dev_num(st.st_rdev);
}

std::optional<FsSpace> DiskHost::space(const std::string& path) const {
  struct statvfs v {};
  int r = 0;
  do {
    r = ::statvfs(path.c_str(), &v);
  } while (r != 0 && errno == EINTR);
  if (r != 0) return std::nullopt;
  FsSpace s;
  // A product that overflows reads as UINT64_MAX rather than a wrapped value.
  s.total = checked_mul(v.f_blocks, v.f_frsize).value_or(UINT64_MAX);
  s.free = checked_mul(v.f_bavail, v.f_frsize).value_or(UINT64_MAX);
  return s;
}

bool DiskHost::writable(const std::string& folder) const {
  // The kernel answers for the user this process runs as, ACLs, read-only mounts and
  // root's overrides included.
  return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

std::optional<std::string> DiskHost::environment(const char* name) const {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

IoResult<std::string> DiskHost::current_dir() const {
  std::string buf(PATH_MAX, '\0');
  for (;;) {
    if (::getcwd(buf.data(), buf.size())) {
      // getcwd writes a terminated string, so its length is taken from the terminator; ERANGE
      // means the buffer was too small and it doubles up to 1 MiB.
      buf.resize(std::char_traits<char>::length(buf.c_str()));
      return buf;
    }
    if (errno != ERANGE || buf.size() >= (1u << 20)) return os_fail(errno);
    buf.resize(buf.size() * 2);
  }
}

IoResult<PathPlace> DiskHost::locate(const std::string& absolute_path) const {
  if (absolute_path.empty() || absolute_path[0] != '/')
    return io_fail(IoKind::InvalidInput, "the path is not absolute");
  // Components still to walk, the next one last; a link's target is pushed in its place.
  std::vector<std::string> todo = split_path(absolute_path);
  // Reversed so that back() is always the next component.
  std::reverse(todo.begin(), todo.end());
  std::vector<std::string> real;     // the resolved, existing prefix
  std::vector<std::string> missing;  // what a writer would still have to create
  int hops = 0;
  while (!todo.empty()) {
    std::string c = std::move(todo.back());
    todo.pop_back();
    if (c == ".") continue;
    if (c == "..") {
      // Once the missing folders are made, "missing/.." is the folder above them again, and
      // what follows must be looked up (and its links followed) from there.
      if (!missing.empty()) missing.pop_back();
      else if (!real.empty()) real.pop_back();
      continue;
    }
    // Once one part is missing, everything after it is missing too and nothing more is looked up.
    if (!missing.empty()) {
      missing.push_back(std::move(c));
      continue;
    }
    std::vector<std::string> next = real;
    next.push_back(c);
    std::string p = join_path(next);
    struct stat st {};
    // lstat, so that a link is seen and followed here rather than by the kernel. ENOENT or ENOTDIR
    // start the missing part: for "/home/u/new/a" without "new", `existing` becomes "/home/u" and
    // "new", "a" are left to create.
    if (::lstat(p.c_str(), &st) != 0) {
      if (errno == ENOENT || errno == ENOTDIR) {
        missing.push_back(std::move(c));
        continue;
      }
      return os_fail(errno);
    }
    if (S_ISLNK(st.st_mode)) {
      // A dangling link is followed too: creating the file would create it where it points.
      if (++hops > 40) return os_fail(ELOOP);
      auto target = read_link(p);
      if (!target) return std::unexpected(target.error());
      // An absolute target restarts from "/"; a relative one is resolved from the link's own
      // folder, because the link was not added to `real`. For /a/l -> ../b, "..", then "b" come
      // next: `real` goes from {a} to {} and then looks up "/b".
      if (!target->empty() && (*target)[0] == '/') real.clear();
      auto parts = split_path(*target);
      for (auto it = parts.rbegin(); it != parts.rend(); ++it) todo.push_back(*it);
      continue;
    }
    real = std::move(next);
  }
  PathPlace place;
  place.existing = join_path(real);
  struct stat st {};
  // `existing` has no links left; its st_dev names the filesystem, and st_rdev is kept only when
  // it is a block device.
  if (::stat(place.existing.c_str(), &st) != 0) return os_fail(errno);
  place.fs = dev_num(st.st_dev);
  if (S_ISBLK(st.st_mode)) place.block = dev_num(st.st_rdev);
  return place;
}

}  // namespace dm::os
