// Whether a device can be opened for reading by this process, found by opening it and closing
// it again without a single read.
#pragma once

#include <string>

#include "../io_error.hpp"

namespace dm::os {

// O_RDONLY | O_NONBLOCK | O_CLOEXEC: O_NONBLOCK lets a drive without a medium open rather than
// refuse, and spares the driver's wait for a medium to spin up.
IoStatus open_and_close(const std::string& path);

}  // namespace dm::os
