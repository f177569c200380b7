/*
 * Turns an input/output error into a command error code and keeps the error's text as the detail.
 * A lost device is tested first, so its codes win over the general mapping. OS errors are then
 * mapped by errno and other errors by kind, and anything unmatched becomes the generic io code.
 */
#include "command_error.hpp"

#include <cerrno>

namespace dm {

// OS errors are judged only by errno. ENOENT, ENOTDIR, ENXIO, ENODEV, ENOMEDIUM and ENOTCONN count
// as lost.
bool is_device_lost(const IoError& e) {
  if (e.is_os()) {
    switch (e.os_code) {
      case ENOENT: case ENOTDIR: case ENXIO: case ENODEV: case ENOMEDIUM: case ENOTCONN:
        return true;
      default:
        return false;
    }
  }
  // Errors that are not from the OS count as lost only when their kind is NotFound.
  return e.kind == IoKind::NotFound;
}

CommandError error_from_io(const IoError& e) {
  std::string_view code = codes::io;
  if (is_device_lost(e)) {
    code = codes::device_lost;
  } else if (e.is_os()) {
    switch (e.os_code) {
      case EACCES: case EPERM: code = codes::access_denied; break;
      case EINVAL: code = codes::invalid; break;
      case ENOSPC: case EDQUOT: code = codes::destination_full; break;
      default: break;
    }
  } else {
    switch (e.kind) {
      case IoKind::PermissionDenied: code = codes::access_denied; break;
      case IoKind::InvalidInput: case IoKind::InvalidData: code = codes::invalid; break;
      case IoKind::StorageFull: code = codes::destination_full; break;
      default: break;
    }
  }
  return CommandError{code, e.text()};
}

}  // namespace dm
