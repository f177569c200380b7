// Asking a disk for its health records: the direct ATA query, the USB-bridge query, the NVMe
// health log, and the choice among them by the disk's bus. Each opens and closes its own
// handle; every failure is a SmartUnavailable reason, never an error of the caller.
#pragma once

#include <optional>
#include <string>

#include "../disks/disk_record.hpp"
#include "../os/pass_through.hpp"
#include "smart_report.hpp"

namespace dm {

SmartResult ata_smart(const std::string& path, const os::PassThroughOpener& open);
// Both ATA PASS-THROUGH lengths, 16 then 12; "bridge" when neither gives a report.
SmartResult sat_smart(const std::string& path, const os::PassThroughOpener& open);
SmartResult nvme_health(const std::string& path, const os::PassThroughOpener& open);

// By bus: usb asks the bridge only, nvme the health log only, sd and virtual nothing at all
// ("not-supported"); any other bus, or none known, tries direct ATA, the bridge and NVMe in
// turn and reports the direct attempt's reason when all fail.
SmartResult smart_for_disk(const std::string& path, std::optional<BusKind> bus, const os::PassThroughOpener& open);

}  // namespace dm
