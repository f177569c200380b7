// The replies and event payloads of the analysis commands as the page reads them: every key,
// in its fixed order, with the one-byte codes written as their words.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "analysis_run.hpp"
#include "catalogue_queries.hpp"
#include "scan.hpp"

namespace dm {

using Json = nlohmann::ordered_json;

Json analyze_progress_value(const AnalyzeProgress& p);
Json deep_result_value(const std::optional<DeepResult>& deep);  // null without a deep search
Json analysis_summary_value(const AnalysisSummary& s);
Json folder_listing_value(const FolderListing& l);
Json selection_summary_value(const SelectionSummary& s);
Json preview_value(const std::optional<std::string>& url);  // the text, or null

}  // namespace dm
