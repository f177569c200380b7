#pragma once

#include <string>
#include <string_view>

namespace dm {

// Makes one name valid on Windows: forbidden characters become "_", trailing blanks and dots
// go, reserved device names get "_" in front. Never empty; no length limit.
std::string sanitize_file_name(std::string_view name);

}  // namespace dm
