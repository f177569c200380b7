// The small file reads of the imaging jobs: the mapfile's text, by path or from the folder
// the job checked. Devices and FIFOs are never read here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "../io_error.hpp"
#include "folder_handle.hpp"

namespace dm::os {

// The whole regular file as bytes; NotFound (ENOENT) when it is not there. A file larger than `max`
// bytes is an InvalidData error, so no length on disk decides how much is allocated.
IoResult<std::string> read_whole_file(const std::string& path, uint64_t max);

// The same for the file `name` in an output folder, a link at the name refused (never followed).
IoResult<std::string> read_whole_file(const FolderHandle& folder, std::string_view name, uint64_t max);

// The same for a file whose text decides what the program does (the mapfile): only when it is
// the user's own (check_own, on the open file); another user's is an InvalidInput error.
IoResult<std::string> read_own_file(const FolderHandle& folder, std::string_view name, uint64_t max);

}  // namespace dm::os
