#include "reserved_file.hpp"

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

}  // namespace dm::os
