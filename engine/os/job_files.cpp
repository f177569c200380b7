#include "job_files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "file.hpp"

namespace dm::os {

namespace {

IoResult<std::string> read_opened(const File& file, uint64_t max) {
  // A pipe or a device in the mapfile's place would block or never end.
  auto info = file.info();
  if (!info || info->type != FileType::Regular) return io_fail(IoKind::InvalidData, "not a regular file");
  // Refused by its length before a byte is read: an oversized file costs no memory. The read
  // still checks the limit, should the file grow meanwhile.
  if (info->size > max) return io_fail(IoKind::InvalidData, "the file is too large");
  return read_to_end(file, max, Overlong::Refuse, info->size);
}

}  // namespace

IoResult<std::string> read_whole_file(const std::string& path, uint64_t max) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return os_fail(errno);
  return read_opened(File(fd), max);
}

IoResult<std::string> read_whole_file(const FolderHandle& folder, std::string_view name, uint64_t max) {
  auto file = folder.open_read(name);
  if (!file) return std::unexpected(file.error());
  return read_opened(*file, max);
}

IoResult<std::string> read_own_file(const FolderHandle& folder, std::string_view name, uint64_t max) {
  auto file = folder.open_read(name);
  if (!file) return std::unexpected(file.error());
  // Its other names would keep their bytes: the file is only read, and replaced by a rename.
  if (auto own = check_own(folder.path_of(name), file->fd(), false); !own) return std::unexpected(own.error());
  return read_opened(*file, max);
}

}  // namespace dm::os
