// The one error of every command and job, and the single rule that turns an input/output
// error into its code. The engine's jobs return it; the command layer sends it to the page.
#pragma once

#include <string>
#include <string_view>

#include "io_error.hpp"

namespace dm {

struct CommandError {
  std::string_view code;  // one of the codes below; always a static string
  std::string detail;

  bool operator==(const CommandError&) const = default;
};

namespace codes {
inline constexpr std::string_view io = "io";
inline constexpr std::string_view device_lost = "device-lost";
inline constexpr std::string_view access_denied = "access-denied";
inline constexpr std::string_view invalid = "invalid";
inline constexpr std::string_view destination_full = "destination-full";
inline constexpr std::string_view not_found = "not-found";
inline constexpr std::string_view destination_on_source = "destination-on-source";
inline constexpr std::string_view no_scan = "no-scan";
}  // namespace codes

// True for the errors that mean the file, path or device is not there (any more): the same
// first test by which the imaging run and the health probe judge a source lost.
bool is_device_lost(const IoError& e);

CommandError error_from_io(const IoError& e);

}  // namespace dm
