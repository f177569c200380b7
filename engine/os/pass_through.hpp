// Commands sent straight to a disk's firmware for its health records: a SCSI command through
// SG_IO (which carries ATA commands wrapped in ATA PASS-THROUGH) and an NVMe admin Get Log
// Page. Only commands that read are ever sent. Behind an interface so that tests can replay
// recorded replies of disks this machine does not have.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "../io_error.hpp"

namespace dm::os {

// What came back from a SCSI command that the kernel did deliver.
struct ScsiReply {
  uint8_t status = 0;             // the SCSI status byte: 0 GOOD, 2 CHECK CONDITION, ...
  bool transport_failed = false;  // the host adapter or driver failed the command (timeout, reset, ...)
  std::array<uint8_t, 32> sense{};
  size_t sense_len = 0;  // bytes of sense data the device returned
};

class PassThrough {
 public:
  virtual ~PassThrough() = default;
  // One SCSI command that reads exactly data.size() bytes from the device. An error when the
  // request could not be made at all (the errno of SG_IO: ENOTTY where the device has no SCSI
  // layer, EPERM without the rights).
  virtual IoResult<ScsiReply> scsi_read(std::span<const uint8_t> cdb, std::span<uint8_t> data) = 0;
  // NVMe admin Get Log Page for the whole controller into data (a multiple of 4 bytes). The
  // value is the NVMe completion status: 0 for success.
  virtual IoResult<uint16_t> nvme_get_log_page(uint8_t log_id, std::span<uint8_t> data) = 0;
};

using PassThroughOpener = std::function<IoResult<std::unique_ptr<PassThrough>>(const std::string& path)>;

// Opens the disk O_RDONLY | O_NONBLOCK: root may send these through a read-only handle, so no
// write handle on a failing disk is ever needed, and O_NONBLOCK keeps a drive without a medium
// from refusing the open.
IoResult<std::unique_ptr<PassThrough>> open_pass_through(const std::string& path);

}  // namespace dm::os
