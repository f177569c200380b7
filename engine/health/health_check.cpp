/*
 * Runs the health check: opens the device for the probe, takes SMART from env.smart_elsewhere or
 * queries it by the disk's bus, then runs the read probe and merges both results into one report.
 * The probe's verdict becomes the report's verdict unless SMART judged the disk bad, which makes
 * it failing whatever the probe found. Liveness during the probe is asked of the opened device.
 */
#include "health_check.hpp"

#include "../os/liveness.hpp"
#include "smart_query.hpp"

namespace dm {
namespace {

bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Only ASCII A to Z are folded; every other byte must match exactly.
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

}  // namespace

HealthSmart health_smart_from(const SmartResult& result) {
  HealthSmart s;
  // When unavailable, only the reason is set; kind, verdict and every other field stay empty.
  if (!result) {
    s.unavailable = result.error();
    return s;
  }
  s.kind = std::string(result->kind);
  s.verdict = std::string(severity_word(result->verdict));
  s.power_on_hours = result->power_on_hours;
  s.temperature_c = result->temperature_c;
  s.findings = result->findings;
  s.attributes = result->attributes;
  return s;
}

std::optional<BusKind> bus_of(const std::string& path, const std::vector<DiskRecord>& disks) {
  for (const DiskRecord& d : disks)
    if (ascii_iequal(d.path, path)) return d.bus;
  return std::nullopt;
}

std::string_view probe_verdict(const ProbeResult& r) {
  // Errors or a lost device outrank slow reads, so one error with ten slow reads is failing.
  if (r.errors > 0 || r.lost) return "failing";
  if (r.slow > 0) return "slow";
  return "healthy";
}

HealthReport health_report_of(const Source& source, const SmartResult& smart, const CancelFlag& cancel,
                              const ProbeEnv& probe_env) {
  HealthReport report;
  report.size = source.length();
  report.smart = health_smart_from(smart);
  ProbeResult probe = run_probe(source, cancel, probe_env);
  report.tried = probe.tried;
  report.errors = probe.errors;
  report.slow = probe.slow;
  report.lost = probe.lost;
  report.cancelled = probe.cancelled;
  report.bytes_per_sec = probe_bytes_per_sec(probe);
  // The longest read is truncated to whole milliseconds.
  report.slowest_ms = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(probe.longest).count());
  report.probe = std::string(probe_verdict(probe));
  // An unavailable SMART result never changes the verdict.
  bool smart_bad = smart && smart->verdict == Severity::Bad;
  report.verdict = smart_bad ? "failing" : report.probe;
  return report;
}

std::expected<HealthReport, CommandError> run_health_check(const std::string& path, const CancelFlag& cancel,
                                                           const HealthCheckEnv& env) {
  auto device = env.open_device(path);
  if (!device) return std::unexpected(error_from_io(device.error()));
  // When smart_elsewhere is unset or returns nothing, SMART is queried here, and only then is the
  // disk list read.
  std::optional<SmartResult> elsewhere = env.smart_elsewhere ? env.smart_elsewhere(path) : std::nullopt;
  SmartResult smart =
      elsewhere ? std::move(*elsewhere) : smart_for_disk(path, bus_of(path, env.list_disks()), env.open_pass_through);
  ProbeEnv probe_env;
  probe_env.clock = env.clock;
  probe_env.emit = env.emit;
  const DeviceSource& d = *device;
  // The lambda holds a reference to the device, which lives until health_report_of, and so the
  // probe, returns.
  probe_env.device_is_lost = [&d] { return os::device_is_lost(d.file(), d.length()); };
  return health_report_of(*device, smart, cancel, probe_env);
}

}  // namespace dm
