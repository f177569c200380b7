// The replies of `start_copy` and `existing_copy` and the payload of the "copy" event as wire
// values.
#pragma once

#include <optional>

#include "dispatcher.hpp"
#include "engine/imaging/imaging_job.hpp"

namespace dm::command {

Json copy_snapshot_value(const imaging::CopySnapshot& s);
Json copy_result_value(const imaging::CopyResult& r);
// null when there is no copy to resume.
Json existing_copy_value(const std::optional<imaging::ExistingCopy>& c);

}  // namespace dm::command
