// The user's choice of files to save: one byte per file of the current Scan, changed by folder
// or by id, and counted by state for the page.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app/shared_state.hpp"
#include "engine/command_error.hpp"
#include "scan.hpp"

namespace dm {

// Counts the selected files, under the selection lock.
SelectionSummary selection_summary(const Scan& scan);

// Sets every file below the folder (when its key is known) and every listed id (when it is a
// file's) to on, then counts. Unknown keys and ids change nothing. "no-scan" without a Scan.
std::expected<SelectionSummary, CommandError> apply_selection(const Shared& shared,
                                                              const std::optional<std::string>& folder,
                                                              const std::vector<uint32_t>& ids, bool on);

}  // namespace dm
