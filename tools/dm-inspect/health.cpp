#include <iostream>
#include <string>

#include "commands.hpp"
#include "engine/disks/disk_list.hpp"
#include "engine/health/health_check.hpp"
#include "engine/os/disk_host.hpp"

namespace dm::inspect {
namespace {

Json opt(const auto& v) { return v ? Json(*v) : Json(nullptr); }

Json smart_json(const HealthSmart& s) {
  Json j;
  j["unavailable"] = s.unavailable ? Json(unavailable_word(*s.unavailable)) : Json(nullptr);
  j["kind"] = s.kind;
  j["verdict"] = s.verdict;
  j["power_on_hours"] = opt(s.power_on_hours);
  j["temperature_c"] = opt(s.temperature_c);
  j["findings"] = Json::array();
  for (const SmartFinding& f : s.findings) {
    Json e;
    e["code"] = finding_word(f.kind);
    e["severity"] = severity_word(finding_severity(f));
    e["n"] = f.n;
    e["name"] = f.name;
    j["findings"].push_back(e);
  }
  j["attributes"] = Json::array();
  for (const SmartAttribute& a : s.attributes) {
    Json e;
    e["id"] = a.id;
    e["name"] = a.name;
    e["current"] = a.current;
    e["worst"] = a.worst;
    e["threshold"] = opt(a.threshold);
    e["raw"] = a.raw;
    j["attributes"].push_back(e);
  }
  return j;
}

Json report_json(const HealthReport& r) {
  Json j;
  j["verdict"] = r.verdict;
  j["probe"] = r.probe;
  j["tried"] = r.tried;
  j["errors"] = r.errors;
  j["slow"] = r.slow;
  j["lost"] = r.lost;
  j["cancelled"] = r.cancelled;
  j["bytes_per_sec"] = r.bytes_per_sec;
  j["slowest_ms"] = r.slowest_ms;
  j["size"] = r.size;
  j["smart"] = smart_json(r.smart);
  return j;
}

// dm-inspect health DEVICE [--step]: the health check's "health" events, then its report.
// With --step the check waits after each event for a line on standard input, so that a test
// can act on the device part way; the line "cancel" presses stop.
int cmd_health(const Args& args) {
  bool step = args.size() == 2 && args[1] == "--step";
  if (args.empty() || args.size() > 2 || (args.size() == 2 && !step)) {
    std::fprintf(stderr, "usage: dm-inspect health DEVICE [--step]\n");
    return 2;
  }
  CancelFlag cancel;
  HealthCheckEnv env;
  std::string path = args[0];
  env.list_disks = [] { return list_disks(os::DiskHost{}); };
  env.emit = [&](const HealthProgress& p) {
    Json j;
    j["event"] = "health";
    j["done"] = p.done;
    j["total"] = p.total;
    print_line(j);
    std::fflush(stdout);
    std::string line;
    if (step && std::getline(std::cin, line) && line == "cancel") cancel.cancel();
  };
  auto report = run_health_check(path, cancel, env);
  if (!report) {
    Json j;
    j["error"] = report.error().code;
    j["detail"] = report.error().detail;
    print_line(j);
    return 1;
  }
  print_line(report_json(*report));
  return 0;
}

const Command health_command("health", cmd_health);

}  // namespace
}  // namespace dm::inspect
