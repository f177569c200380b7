// The plain-text reports the page composes (diagnosis and recovery), written as Windows text
// files: a UTF-8 byte-order mark and CR LF line ends.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "engine/command_error.hpp"

namespace dm {

// The bytes of the file: the byte-order mark, then text with every LF written as CR LF, and
// control characters and bidirectional controls shown as U+FFFD.
std::string report_file_content(std::string_view text);

// Writes dest/<sanitised name>.txt, or "<name> (2).txt", "(3)", … where anything (a file, a link,
// a folder) has that name: nothing is ever replaced. dest must be an existing folder (not empty,
// not under /dev). Returns the path written.
std::expected<std::string, CommandError> write_report_file(std::string_view dest, std::string_view name,
                                                           std::string_view text);

}  // namespace dm
