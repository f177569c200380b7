// The analysis of an image: its partitions found and listed, the deep search when asked for,
// the catalogue built and checked against the mapfile, and the result stored as the current
// Scan. Progress goes to the page as "analyze" events.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/shared_state.hpp"
#include "engine/cancel_flag.hpp"
#include "engine/command_error.hpp"
#include "scan.hpp"

namespace dm {

// Hands one event (its name and payload) to the page; the command layer binds it to its outlet.
using EventFn = std::function<void(std::string_view name, nlohmann::ordered_json payload)>;

// Given only when the page asked for a deep search.
struct DeepSearchRequest {
  std::string carved_dir;
  CancelFlag cancel;
};

struct AnalyzeProgress {
  std::string stage;  // "partitions", "files", "carve" or "check"
  uint64_t done = 0;
  uint64_t total = 0;
  uint64_t found = 0;
};

// One per analysis: when the last "analyze" event went out, so that a fast deep search does
// not flood the page.
struct AnalyzeReporter {
  using Clock = std::chrono::steady_clock;
  EventFn emit;
  Clock::time_point last = Clock::now() - std::chrono::milliseconds(250);
};

// Sends {stage, done, total, found}; only "carve" events that are not the last
// (done != total) are dropped, when they follow the previous event by less than 250 ms.
void emit_analyze_progress(AnalyzeReporter& reporter, std::string_view stage, uint64_t done, uint64_t total,
                           uint64_t found);

struct VolumeSummary {
  std::string key;
  uint32_t number = 0;
  std::string fs;
  uint64_t size = 0;
  uint64_t files = 0;
  uint64_t bytes = 0;
  uint64_t damaged_records = 0;
  std::vector<std::string> fallbacks;
  // Files, and folders cut at their format's limit, known to be incomplete.
  uint64_t incomplete = 0;
  // The folders that could not be read whole, as paths in the volume ("" for its root).
  std::vector<std::string> incomplete_folders;
};

struct AnalysisSummary {
  std::vector<VolumeSummary> volumes;
  std::vector<UnsupportedVolume> unsupported;
  uint64_t folders = 0;  // rows other than the root and the volume roots
  uint64_t files = 0;
  uint64_t bytes = 0;
  uint64_t deleted = 0;
  uint64_t carved = 0;
  std::optional<DeepResult> deep;
  uint64_t photo = 0, video = 0, document = 0, other = 0;
  uint64_t intact = 0, damaged = 0, partial = 0, unchecked = 0;
  bool has_map = false;
  uint64_t image_size = 0;
  uint64_t copied = 0;  // finished bytes of the map; the whole image without one
  // The deleted-files folder's name at the volumes' roots: the one asked for, unless a live
  // entry there holds it (then with " (2)", " (3)"…).
  std::string deleted_dir;
};

AnalysisSummary summarize_analysis(const Scan& scan);

// The Scan of one image. The folder names are used as given: run_analysis sanitises them.
std::expected<std::unique_ptr<Scan>, CommandError> analyze_source(const std::string& image,
                                                                  const std::string& deleted_dir,
                                                                  const std::string& orphans_dir,
                                                                  std::optional<DeepSearchRequest> deep,
                                                                  AnalyzeReporter& reporter);

// The whole `analyze` job. The handler calls shared.begin_analysis() when the command arrives
// (which empties the slot at once) and passes its ticket; the result is stored only when no
// later analysis has started meanwhile. The folder names pass once through
// sanitize_file_name here, so that no name ("", "..", "a/b", "/abs") can lead a later save
// outside its destination or merge two of its trees.
std::expected<AnalysisSummary, CommandError> run_analysis(Shared& shared, uint64_t ticket, const std::string& image,
                                                          const std::string& deleted_dir,
                                                          const std::string& orphans_dir,
                                                          std::optional<DeepSearchRequest> deep, EventFn emit);

}  // namespace dm
