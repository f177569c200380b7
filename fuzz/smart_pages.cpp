#include <cstdint>
#include <optional>
#include <span>

#include "engine/health/ata_pass_through.hpp"
#include "engine/health/ata_smart_data.hpp"
#include "engine/health/nvme_health_log.hpp"

// One input feeds every reader of a disk's health replies: the first 512 bytes as S.M.A.R.T.
// data, the next 512 as thresholds, the whole as an NVMe log and as sense data.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dm::Bytes in(data, size);
  dm::Bytes first = in.first(std::min<size_t>(size, 512));
  std::optional<dm::Bytes> rest;
  if (size > 512) rest = in.subspan(512);
  auto ata = dm::parse_ata_smart(first, rest);
  if (ata) {
    for (size_t i = 1; i < ata->findings.size(); ++i)
      if (dm::finding_severity(ata->findings[i]) > dm::finding_severity(ata->findings[i - 1])) __builtin_trap();
  }
  auto nvme = dm::parse_nvme_health_log(in);
  (void)nvme;
  auto status = dm::ata_status_from_sense(in.first(std::min<size_t>(size, 32)));
  (void)status;
  return 0;
}
