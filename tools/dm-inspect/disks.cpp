// dm-inspect disks, volumes, targets, free-space and check-destination: the machine's disks
// and volumes as the page's commands see them, one JSON object per line.
#include <optional>

#include "app/command/disk_values.hpp"
#include "app/command_error_json.hpp"
#include "commands.hpp"
#include "engine/disks/destination_check.hpp"
#include "engine/disks/disk_entries.hpp"
#include "engine/disks/disk_list.hpp"
#include "engine/disks/volume_list.hpp"

namespace dm::inspect {
namespace {

Json strings(const std::vector<std::string>& v) {
  Json a = Json::array();
  for (const auto& s : v) a.push_back(s);
  return a;
}

Json target_json(const TargetEntry& t) { return command::target_value(t); }

// A refusal or error: its code and detail, exit status 3.
int command_error(const CommandError& e) {
  print_line(error_to_value(e));
  return 3;
}

std::optional<std::string> optional_arg(const Args& args, size_t i) {
  if (i < args.size()) return args[i];
  return std::nullopt;
}

// dm-inspect disks [--records]: the `disks` reply, or with --records every DiskRecord (disks
// of unknown size included).
int cmd_disks(const Args& args) {
  os::DiskHost host;
  if (args.size() == 1 && args[0] == "--records") {
    for (const DiskRecord& d : list_disks(host)) {
      Json j;
      j["path"] = d.path;
      j["vendor"] = d.vendor;
      j["product"] = d.product;
      j["serial"] = d.serial;
      j["size"] = d.size;
      j["removable"] = d.removable;
      j["system"] = d.system;
      j["bus"] = std::string(bus_word(d.bus));
      print_line(j);
    }
    return 0;
  }
  if (!args.empty()) {
    std::fprintf(stderr, "usage: dm-inspect disks [--records]\n");
    return 2;
  }
  for (const DiskEntry& e : run_disks(host)) {
    Json j;
    j["path"] = e.path;
    j["name"] = e.name;
    j["size"] = e.size;
    j["bus"] = e.bus;
    j["removable"] = e.removable;
    j["system"] = e.system;
    j["serial"] = e.serial;
    j["letters"] = strings(e.letters);
    j["fs"] = strings(e.fs);
    if (e.used) j["used"] = *e.used;
    print_line(j);
  }
  return 0;
}

// dm-inspect volumes: every VolumeRecord.
int cmd_volumes(const Args& args) {
  if (!args.empty()) {
    std::fprintf(stderr, "usage: dm-inspect volumes\n");
    return 2;
  }
  os::DiskHost host;
  for (const VolumeRecord& v : list_volumes(host)) {
    Json j;
    j["root"] = v.root;
    j["label"] = v.label;
    j["fs"] = v.fs;
    j["disks"] = strings(v.disks);
    j["total"] = v.total;
    j["free"] = v.free;
    j["removable"] = v.removable;
    print_line(j);
  }
  return 0;
}

// dm-inspect targets [SOURCE]
int cmd_targets(const Args& args) {
  if (args.size() > 1) {
    std::fprintf(stderr, "usage: dm-inspect targets [SOURCE]\n");
    return 2;
  }
  os::DiskHost host;
  for (const TargetEntry& t : run_targets(host, optional_arg(args, 0))) print_line(target_json(t));
  return 0;
}

// dm-inspect free-space PATH [SOURCE]
int cmd_free_space(const Args& args) {
  if (args.empty() || args.size() > 2) {
    std::fprintf(stderr, "usage: dm-inspect free-space PATH [SOURCE]\n");
    return 2;
  }
  os::DiskHost host;
  auto t = run_free_space(host, args[0], optional_arg(args, 1));
  if (!t) return command_error(t.error());
  print_line(target_json(*t));
  return 0;
}

// dm-inspect check-destination DEST [SOURCE]: {"accepted":true}, or the refusal with exit 3.
int cmd_check_destination(const Args& args) {
  if (args.empty() || args.size() > 2) {
    std::fprintf(stderr, "usage: dm-inspect check-destination DEST [SOURCE]\n");
    return 2;
  }
  os::DiskHost host;
  auto r = check_destination(host, args[0], optional_arg(args, 1));
  if (!r) return command_error(r.error());
  print_line(Json{{"accepted", true}});
  return 0;
}

}  // namespace

const Command disks_command("disks", cmd_disks);
const Command volumes_command("volumes", cmd_volumes);
const Command targets_command("targets", cmd_targets);
const Command free_space_command("free-space", cmd_free_space);
const Command check_destination_command("check-destination", cmd_check_destination);

}  // namespace dm::inspect
