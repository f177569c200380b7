/*
 * Builds IoError values from errno codes and renders either kind of error as text.
 */
#include "io_error.hpp"

#include <cerrno>
#include <cstring>

namespace dm {

IoError IoError::from_errno(int err) {
  IoKind kind = IoKind::Other;
  switch (err) {
    // Any errno not listed keeps the kind Other; os_code is kept in every case for text().
    case ENOENT: case ENOTDIR: kind = IoKind::NotFound; break;
    case EACCES: case EPERM: kind = IoKind::PermissionDenied; break;
    case EINVAL: kind = IoKind::InvalidInput; break;
    case ENOSPC: case EDQUOT: kind = IoKind::StorageFull; break;
    case EINTR: kind = IoKind::Interrupted; break;
    default: break;
  }
  return IoError{err, kind, {}};
}

std::string IoError::text() const {
  // The program's own errors return their message with no code added.
  if (!is_os()) return message;
  char buf[256];
  // GNU strerror_r returns the message pointer, which may or may not be buf.
  const char* s = strerror_r(os_code, buf, sizeof buf);
  std::string out = s ? s : "unknown error";
  // Trailing blanks and line ends are trimmed before " (os error N)" is appended.
  while (!out.empty() && (out.back() == ' ' || out.back() == '\n' || out.back() == '\r' || out.back() == '\t'))
    out.pop_back();
  out += " (os error " + std::to_string(os_code) + ")";
  return out;
}

}  // namespace dm
