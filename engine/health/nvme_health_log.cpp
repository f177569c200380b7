/*
 * Reads the first 512 bytes of the NVMe health log and turns their fields into findings, a
 * temperature and power-on hours; no attribute table is produced.
 */
#include "nvme_health_log.hpp"

#include <algorithm>

namespace dm {

SmartResult parse_nvme_health_log(Bytes log) {
  if (log.size() < kNvmeHealthLogSize) return std::unexpected(SmartUnavailable::Invalid);
  // Bytes past 512 are ignored.
  Bytes page = log.first(kNvmeHealthLogSize);
  if (std::all_of(page.begin(), page.end(), [](uint8_t b) { return b == 0; }))
    return std::unexpected(SmartUnavailable::Invalid);

  uint8_t critical = u8_at(page, 0);
  // Kelvin, where 0 means not reported. For example, 318 gives 45 °C, while 335 gives 62 °C and a
  // Hot finding.
  uint16_t kelvin = le16(page, 1);
  uint8_t spare = u8_at(page, 3);
  uint8_t spare_threshold = u8_at(page, 4);
  uint8_t used = u8_at(page, 5);
  // Both counters are 128-bit; their low 64 bits outlast any real disk.
  uint64_t hours = le64(page, 128);
  uint64_t media_errors = le64(page, 160);

  std::vector<SmartFinding> findings;
  if (critical != 0) findings.push_back({FindingKind::NvmeCritical, critical, {}});
  // A spare value equal to its threshold is not yet low.
  if (spare < spare_threshold) findings.push_back({FindingKind::SpareLow, spare, {}});
  if (media_errors != 0) findings.push_back({FindingKind::MediaErrors, media_errors, {}});
  // Here n is the percentage used itself, unlike the ATA rule, where it is 100 minus the current
  // value.
  if (used >= 90) findings.push_back({FindingKind::Worn, used, {}});
  std::optional<int32_t> temperature;
  if (kelvin != 0) {
    int32_t c = static_cast<int32_t>(kelvin) - 273;
    temperature = c;
    if (c >= 60) findings.push_back({FindingKind::Hot, static_cast<uint64_t>(c), {}});
  }
  return finish_smart_report(kSmartKindNvme, std::move(findings), hours, temperature, {});
}

}  // namespace dm
