// The timed read probe of the health check: 1 MiB reads at up to 64 points spread evenly over
// the disk, counting failed and slow reads, stopping early when the disk is lost, keeps
// failing or the user stops the check.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "../cancel_flag.hpp"
#include "../source.hpp"

namespace dm {

inline constexpr uint64_t kProbeReadSize = 1ull << 20;
inline constexpr uint64_t kProbePoints = 64;
inline constexpr uint32_t kProbeMaxErrors = 3;
inline constexpr std::chrono::nanoseconds kProbeSlowRead = std::chrono::milliseconds(1500);

// A monotonic clock: any origin, never adjusted.
using MonotonicClock = std::function<std::chrono::nanoseconds()>;
std::chrono::nanoseconds steady_now();

// The payload of the "health" event.
struct HealthProgress {
  uint32_t done = 0;   // points read so far, this one included
  uint32_t total = 0;  // points planned
  bool operator==(const HealthProgress&) const = default;
};

struct ProbeEnv {
  MonotonicClock clock = steady_now;
  // Asked after a failed read and after a 0-byte read inside the disk: is the device gone?
  std::function<bool()> device_is_lost = [] { return false; };
  std::function<void(const HealthProgress&)> emit = [](const HealthProgress&) {};
};

struct ProbeResult {
  uint32_t tried = 0;
  uint32_t errors = 0;
  uint32_t slow = 0;
  bool lost = false;
  bool cancelled = false;
  uint64_t bytes = 0;                  // of the successful reads
  std::chrono::nanoseconds read_time{0};  // of the successful reads
  std::chrono::nanoseconds longest{0};    // of all reads
  uint32_t total = 0;                  // points planned
};

// Non-decreasing, distinct multiples of 4096 from 0 to (size - 1 MiB) rounded down.
std::vector<uint64_t> probe_positions(uint64_t size);

// The cancel flag is read once before each point; a stop during a read takes effect after it.
ProbeResult run_probe(const Source& source, const CancelFlag& cancel, const ProbeEnv& env);

// Bytes per second of the successful reads; 0 when they took no measurable time.
double probe_bytes_per_sec(const ProbeResult& r);

}  // namespace dm
