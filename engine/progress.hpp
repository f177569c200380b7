// The progress callback through which the long readers report: a stage word and three
// counts (done, total, found). The analysis binds it to its event sender.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace dm {

using ProgressFn = std::function<void(std::string_view stage, uint64_t done, uint64_t total, uint64_t found)>;

}  // namespace dm
