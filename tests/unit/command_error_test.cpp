/*
 * Checks how error_from_io turns an IoError into a CommandError code and detail, whether the error
 * was built from an errno value or from one of the program's own IoKind values. It also checks
 * that error_to_value writes a code and its detail as a JSON object, keeping the detail even when
 * it is empty.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "app/command_error_json.hpp"
#include "engine/command_error.hpp"

namespace dm {
namespace {

TEST(ErrorFromIo, MapsOperatingSystemErrorsByErrno) {
  struct Case {
    int err;
    std::string_view code;
  } cases[] = {
      {ENOENT, codes::device_lost},  {ENOTDIR, codes::device_lost},   {ENXIO, codes::device_lost},
      {ENODEV, codes::device_lost},  {ENOMEDIUM, codes::device_lost}, {ENOTCONN, codes::device_lost},
      {EACCES, codes::access_denied}, {EPERM, codes::access_denied},  {EINVAL, codes::invalid},
      {ENOSPC, codes::destination_full}, {EDQUOT, codes::destination_full}, {EIO, codes::io},
      {EINTR, codes::io},            {ENAMETOOLONG, codes::io},       {EBADF, codes::io},
  };
  // Errors that mean the device or path has gone map to device-lost, while ones with no closer
  // meaning, such as EINTR and EBADF, fall through to io. The strerror text is printed on a
  // failure so the failing case can be identified.
  for (auto c : cases) EXPECT_EQ(error_from_io(IoError::from_errno(c.err)).code, c.code) << std::strerror(c.err);
}

TEST(ErrorFromIo, MapsTheProgramsOwnErrorsByKind) {
  struct Case {
    IoKind kind;
    std::string_view code;
  } cases[] = {
      {IoKind::NotFound, codes::device_lost},      {IoKind::PermissionDenied, codes::access_denied},
      {IoKind::InvalidInput, codes::invalid},      {IoKind::InvalidData, codes::invalid},
      {IoKind::StorageFull, codes::destination_full}, {IoKind::UnexpectedEof, codes::io},
      {IoKind::Interrupted, codes::io},            {IoKind::Cancelled, codes::io},
      {IoKind::Other, codes::io},
  };
  for (auto c : cases) {
    // For every kind, the sentence given to make reaches detail unchanged, including Cancelled and
    // Interrupted, which both become io.
    auto e = error_from_io(IoError::make(c.kind, "a sentence"));
    EXPECT_EQ(e.code, c.code);
    EXPECT_EQ(e.detail, "a sentence");
  }
}

TEST(ErrorFromIo, DetailIsTheSystemTextWithTheErrorNumber) {
  auto e = error_from_io(IoError::from_errno(EACCES));
  // EACCES is 13 on Linux, so the detail is the system's text followed by that number in
  // parentheses.
  EXPECT_EQ(e.detail, "Permission denied (os error 13)");
}

TEST(ErrorToValue, NoScanHasAnEmptyStringDetail) {
  auto v = error_to_value(CommandError{codes::no_scan, ""});
  EXPECT_EQ(v.dump(), R"({"code":"no-scan","detail":""})");
}

}  // namespace
}  // namespace dm
