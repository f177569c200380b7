// Small files the program writes whole for the user to read: the report files.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "../io_error.hpp"

namespace dm::os {

// Creates the file, or truncates the one there, and writes every byte. A file already
// created stays as far as it was written when a later write fails.
IoStatus write_text_file(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace dm::os
