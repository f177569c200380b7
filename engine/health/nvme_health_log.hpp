// The NVMe SMART / Health Information log page (log 2, 512 bytes) and the rules that judge it.
#pragma once

#include "../bytes.hpp"
#include "smart_report.hpp"

namespace dm {

inline constexpr uint8_t kNvmeHealthLogId = 2;
inline constexpr size_t kNvmeHealthLogSize = 512;

// A report, or "invalid" when fewer than 512 bytes arrived or they are all zero (no
// controller reports a zero temperature and zero spare at once; a zero page was never filled).
SmartResult parse_nvme_health_log(Bytes log);

}  // namespace dm
