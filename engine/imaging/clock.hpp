// Time as the imaging run sees it. The passes take the clock and the sleep as parameters so
// that tests drive them with a fake clock and never wait.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace dm::imaging {

using Instant = std::chrono::steady_clock::time_point;
using Clock = std::function<Instant()>;
using SleepFn = std::function<void(std::chrono::nanoseconds)>;

inline Instant system_now() { return std::chrono::steady_clock::now(); }
inline void real_sleep(std::chrono::nanoseconds d) { std::this_thread::sleep_for(d); }

}  // namespace dm::imaging
