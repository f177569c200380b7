// The small file-system calls of the imaging jobs: the image's folder, the mapfile's text and
// the image's metadata. Devices are never opened here.
#pragma once

#include <cstdint>
#include <string>

#include "../io_error.hpp"

namespace dm::os {

// mkdir for the folder and every missing ancestor; a folder that already exists is fine.
IoStatus create_folders(const std::string& path);

// The whole regular file as bytes; NotFound (ENOENT) when it is not there. A file larger than `max`
// bytes is an InvalidData error, so no length on disk decides how much is allocated.
IoResult<std::string> read_whole_file(const std::string& path, uint64_t max);

// stat, links followed: the file's length; an error when it is not there.
IoResult<uint64_t> file_length(const std::string& path);

}  // namespace dm::os
