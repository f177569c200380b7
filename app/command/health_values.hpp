// The reply of `check_health` and the payload of its "health" events as wire values.
#pragma once

#include "dispatcher.hpp"
#include "engine/health/health_check.hpp"

namespace dm::command {

Json health_report_value(const HealthReport& r);
// The seven keys the page reads; whatever else the disk's records hold stays here.
Json smart_value(const HealthSmart& s);
Json health_progress_value(const HealthProgress& p);

}  // namespace dm::command
