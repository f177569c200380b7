#include "job_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "file.hpp"

namespace dm::os {

IoStatus create_folders(const std::string& path) {
  if (path.empty()) return {};
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    return os_fail(ENOTDIR);
  }
  if (errno != ENOENT) return os_fail(errno);
  // The parent first: strip trailing slashes, then the last component.
  std::string parent = path;
  while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
  auto slash = parent.find_last_of('/');
  if (slash != std::string::npos && slash > 0) {
    if (auto s = create_folders(parent.substr(0, slash)); !s) return s;
  }
  if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) return os_fail(errno);
  return {};
}

IoResult<std::string> read_whole_file(const std::string& path, uint64_t max) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return os_fail(errno);
  File file(fd);
  // A pipe or a device in the mapfile's place would block or never end.
  auto info = file.info();
  if (!info || info->type != FileType::Regular) return io_fail(IoKind::InvalidData, "not a regular file");
  // Refused by its length before a byte is read: an oversized file costs no memory. The read
  // still checks the limit, should the file grow meanwhile.
  if (info->size > max) return io_fail(IoKind::InvalidData, "the file is too large");
  return read_to_end(file, max, Overlong::Refuse, info->size);
}

IoResult<uint64_t> file_length(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return os_fail(errno);
  return st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

}  // namespace dm::os
