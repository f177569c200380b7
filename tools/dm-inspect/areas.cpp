#include "commands.hpp"
#include "engine/ntfs/priority_areas.hpp"
#include "engine/source.hpp"

namespace dm::inspect {

// dm-inspect areas IMAGE_OR_DEVICE: the areas an imaging run copies first, in planning order.
static int cmd_areas(const Args& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: dm-inspect areas IMAGE_OR_DEVICE\n");
    return 2;
  }
  auto src = open_source(args[0]);
  if (!src) return fail(args[0], src.error());
  for (const Extent& e : plan_metadata_areas(*src)) {
    Json j;
    j["offset"] = e.offset;
    j["len"] = e.len;
    print_line(j);
  }
  return 0;
}

const Command areas_command("areas", cmd_areas);

}  // namespace dm::inspect
