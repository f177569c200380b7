// The health check job: the disk's own health records, then the timed read probe, judged
// together as "healthy", "slow" or "failing" before anything is copied from the disk.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../cancel_flag.hpp"
#include "../command_error.hpp"
#include "../disks/disk_record.hpp"
#include "../os/pass_through.hpp"
#include "read_probe.hpp"
#include "smart_report.hpp"

namespace dm {

// The smart member of the report, in the form the page shows: all empty when unavailable.
struct HealthSmart {
  std::optional<SmartUnavailable> unavailable;
  std::string kind;     // "ata", "nvme", or empty when unavailable
  std::string verdict;  // "good", "attention", "bad", or empty when unavailable
  std::optional<uint64_t> power_on_hours;
  std::optional<int32_t> temperature_c;
  std::vector<SmartFinding> findings;
  std::vector<SmartAttribute> attributes;
};

struct HealthReport {
  std::string verdict;  // "healthy", "slow" or "failing"
  std::string probe;    // the read probe's own verdict
  uint32_t tried = 0;
  uint32_t errors = 0;
  uint32_t slow = 0;
  bool lost = false;
  // The stop ended the probe before its last point. Its counts are then only a part of the disk
  // and its words are no verdict on their own: whoever shows the report must say "stopped".
  bool cancelled = false;
  double bytes_per_sec = 0;
  uint64_t slowest_ms = 0;
  uint64_t size = 0;
  HealthSmart smart;
};

struct HealthCheckEnv {
  // The machine's disks, to learn the bus of the one checked.
  std::function<std::vector<DiskRecord>()> list_disks = [] { return std::vector<DiskRecord>{}; };
  os::PassThroughOpener open_pass_through = os::open_pass_through;
  MonotonicClock clock = steady_now;
  std::function<void(const HealthProgress&)> emit = [](const HealthProgress&) {};
  // The device for the probe: unbuffered, so that pages the kernel already holds never make a
  // failing disk look fast.
  std::function<IoResult<DeviceSource>(const std::string& path)> open_device = [](const std::string& path) {
    return open_source(path, true);
  };
  // Health records read elsewhere (by the disk helper, which holds the rights the queries need);
  // nothing: asked here, by the disk's bus, through open_pass_through.
  std::function<std::optional<SmartResult>(const std::string& path)> smart_elsewhere;
};

HealthSmart health_smart_from(const SmartResult& result);

// The bus of the first disk whose path equals path, ASCII letter case ignored.
std::optional<BusKind> bus_of(const std::string& path, const std::vector<DiskRecord>& disks);

std::string_view probe_verdict(const ProbeResult& r);

// A CommandError only when the device cannot be opened; a stopped check is a report with
// cancelled set.
std::expected<HealthReport, CommandError> run_health_check(const std::string& path, const CancelFlag& cancel,
                                                           const HealthCheckEnv& env);

// The same job over any source, for tests: the SMART part is given, liveness is a callable.
HealthReport health_report_of(const Source& source, const SmartResult& smart, const CancelFlag& cancel,
                              const ProbeEnv& probe_env);

}  // namespace dm
