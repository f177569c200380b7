// The ATA S.M.A.R.T. read commands wrapped in SCSI ATA PASS-THROUGH, sent directly (the
// kernel's own SCSI-to-ATA layer) or to a USB bridge, and what their replies mean.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "../io_error.hpp"
#include "../os/pass_through.hpp"
#include "smart_report.hpp"

namespace dm {

inline constexpr uint8_t kSmartReadData = 0xD0;
inline constexpr uint8_t kSmartReadThresholds = 0xD1;

using SmartPage = std::expected<std::vector<uint8_t>, SmartUnavailable>;

// "not-supported" for the errors that say the device or its driver has no such request,
// "access-denied" for missing rights, "io" for anything else.
SmartUnavailable smart_error_from_io(const IoError& e);

// The ATA PASS-THROUGH (16) or (12) CDB of a SMART read (PIO data-in, one 512-byte block). With
// check_condition set (16 only) the device returns the ATA registers in the sense data.
std::vector<uint8_t> smart_read_cdb(uint8_t feature, int cdb_len, bool check_condition);

// The ATA Status register from the sense data of an ATA PASS-THROUGH command: the ATA Status
// Return descriptor of descriptor-format sense, or the information field of fixed-format sense.
std::optional<uint8_t> ata_status_from_sense(std::span<const uint8_t> sense);

// Direct path: the ATA status is checked; its ERR bit means the drive refused (S.M.A.R.T.
// disabled): "disabled".
SmartPage ata_smart_read(os::PassThrough& disk, uint8_t feature);

// Bridge path: a reply with any SCSI status but GOOD is "bridge"; the sense is not examined.
SmartPage sat_smart_read(os::PassThrough& disk, uint8_t feature, int cdb_len);

}  // namespace dm
