// The input/output error that every read, write and open in the engine returns. Either an
// operating-system error (an errno value) or one the program made itself, with a kind and an
// English sentence. error_from_io turns either into the code the page understands.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

namespace dm {

enum class IoKind : uint8_t {
  NotFound,
  PermissionDenied,
  InvalidInput,
  InvalidData,
  StorageFull,
  Interrupted,
  UnexpectedEof,
  // A sink stopped because its job's cancel flag was set. Kept apart from EINTR so that a
  // signal can never look like the user's stop, nor the stop like a retryable read.
  Cancelled,
  Other,
};

struct IoError {
  int os_code = 0;  // errno; 0 for an error the program made itself
  IoKind kind = IoKind::Other;
  std::string message;  // only for the program's own errors

  static IoError from_errno(int err);
  static IoError make(IoKind kind, std::string message) { return IoError{0, kind, std::move(message)}; }

  bool is_os() const { return os_code != 0; }
  bool is_interrupted() const { return kind == IoKind::Interrupted; }
  bool is_cancelled() const { return kind == IoKind::Cancelled; }
  // strerror's text and " (os error N)" for an OS error, the message otherwise.
  std::string text() const;
};

template <typename T>
using IoResult = std::expected<T, IoError>;
using IoStatus = std::expected<void, IoError>;

inline std::unexpected<IoError> io_fail(IoKind kind, std::string message) {
  return std::unexpected(IoError::make(kind, std::move(message)));
}
inline std::unexpected<IoError> os_fail(int err) { return std::unexpected(IoError::from_errno(err)); }

}  // namespace dm
