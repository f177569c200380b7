#include <iostream>
#include <string>

#include "app/command/health_values.hpp"
#include "commands.hpp"
#include "engine/disks/disk_list.hpp"
#include "engine/health/health_check.hpp"
#include "engine/os/disk_host.hpp"

namespace dm::inspect {
namespace {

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
  print_line(command::health_report_value(*report));
  return 0;
}

const Command health_command("health", cmd_health);

}  // namespace
}  // namespace dm::inspect
