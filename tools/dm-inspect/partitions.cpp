/*
 * Prints one JSON line per partition that detect_partitions finds in a device or image: its
 * number, start, length, file-system kind and scheme.
 */
#include "commands.hpp"
#include "engine/partition.hpp"
#include "engine/source.hpp"

namespace dm::inspect {

static int cmd_partitions(const Args& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: dm-inspect partitions IMAGE\n");
    return 2;
  }
  auto src = open_source(args[0]);
  if (!src) return fail(args[0], src.error());
  // This uses the same depth that list and open_volume_number use, so the numbers printed here
  // match theirs.
  auto parts = detect_partitions(*src, DetectDepth::Copy);
  if (!parts) return fail(args[0], parts.error());
  for (const Partition& p : *parts) {
    Json j;
    j["number"] = p.number;
    j["start"] = p.start;
    j["len"] = p.len;
    j["fs"] = fs_kind_name(p.fs_kind);
    j["scheme"] = scheme_name(p.scheme);
    print_line(j);
  }
  return 0;
}

const Command partitions_command("partitions", cmd_partitions);

}  // namespace dm::inspect
