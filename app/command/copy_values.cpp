/*
 * Turns a copy's snapshot, its result and an existing copy's summary into JSON objects, one key
 * per field named after that field; a result nests its last snapshot under "last".
 */
#include "copy_values.hpp"

namespace dm::command {

Json copy_snapshot_value(const imaging::CopySnapshot& s) {
  Json j = Json::object();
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

Json copy_result_value(const imaging::CopyResult& r) {
  Json j = Json::object();
  // The outcome is sent as the word outcome_word gives for it.
  j["outcome"] = imaging::outcome_word(r.outcome);
  j["image"] = r.image;
  j["last"] = copy_snapshot_value(r.last);
  return j;
}

Json existing_copy_value(const std::optional<imaging::ExistingCopy>& c) {
  // No copy gives a JSON null rather than an empty object.
  if (!c) return nullptr;
  Json j = Json::object();
  j["finished"] = c->finished;
  j["size"] = c->size;
  j["complete"] = c->complete;
  return j;
}

}  // namespace dm::command
