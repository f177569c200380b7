// The "copy" snapshot as the dm-inspect imaging commands print it, fields in wire order.
#pragma once

#include "commands.hpp"
#include "engine/imaging/snapshot.hpp"

namespace dm::inspect {

inline Json snapshot_json(const imaging::CopySnapshot& s) {
  Json j;
  j["phase"] = s.phase;
  j["size"] = s.size;
  j["finished"] = s.finished;
  j["non_tried"] = s.non_tried;
  j["non_trimmed"] = s.non_trimmed;
  j["non_scraped"] = s.non_scraped;
  j["bad"] = s.bad;
  j["bad_areas"] = s.bad_areas;
  j["pos"] = s.pos;
  j["cells"] = s.cells;
  j["rate"] = s.rate;
  j["elapsed_secs"] = s.elapsed_secs;
  j["errors"] = s.errors;
  j["last_good_secs"] = s.last_good_secs;
  return j;
}

}  // namespace dm::inspect
