/*
 * Reads a SMART page through a SCSI pass-through by wrapping the ATA SMART command (0xB0 with the
 * 0x4F/0xC2 LBA signature) in an ATA PASS-THROUGH CDB of 12 or 16 bytes. ata_smart_read asks for
 * the ATA registers back and reads the status from the sense data, so a drive that refuses SMART
 * is told from one that answers. sat_smart_read asks for no registers and goes by the SCSI status
 * alone. OS errors map to SmartUnavailable kinds through smart_error_from_io.
 */
#include "ata_pass_through.hpp"

#include <cerrno>

#include "ata_smart_data.hpp"

namespace dm {
namespace {

constexpr uint8_t kAtaSmart = 0xB0;
constexpr uint8_t kSmartLbaMid = 0x4F;
constexpr uint8_t kSmartLbaHigh = 0xC2;
constexpr uint8_t kDeviceLba = 0xA0;
constexpr uint8_t kProtocolPioIn = 0x08;
// T_DIR from the device, lengths in blocks, the length in the count field.
constexpr uint8_t kTransferBlocksIn = 0x0E;
constexpr uint8_t kCheckCondition = 0x20;
constexpr uint8_t kAtaErr = 0x01;

constexpr uint8_t kScsiGood = 0x00;
constexpr uint8_t kScsiCheckCondition = 0x02;
constexpr uint8_t kSenseIllegalRequest = 0x05;
constexpr uint8_t kAtaStatusDescriptor = 0x09;

}  // namespace

SmartUnavailable smart_error_from_io(const IoError& e) {
  if (e.is_os()) {
    switch (e.os_code) {
      case ENOTTY: case EOPNOTSUPP: case ENOSYS: case EINVAL:
        return SmartUnavailable::NotSupported;
      case EACCES: case EPERM:
        return SmartUnavailable::AccessDenied;
      default:
        return SmartUnavailable::Io;
    }
  }
  return e.kind == IoKind::PermissionDenied ? SmartUnavailable::AccessDenied : SmartUnavailable::Io;
}

// The 16-byte form puts each register in the low byte of a pair: feature at 4, count 1 at 6, LBA
// low 1 at 8, 0x4F at 10, 0xC2 at 12, command at 14.
std::vector<uint8_t> smart_read_cdb(uint8_t feature, int cdb_len, bool check_condition) {
  uint8_t flags = static_cast<uint8_t>(kTransferBlocksIn | (check_condition ? kCheckCondition : 0));
  if (cdb_len == 12)
    return {0xA1, kProtocolPioIn, flags, feature, 0x01, 0x01, kSmartLbaMid, kSmartLbaHigh, kDeviceLba, kAtaSmart, 0x00, 0x00};
  return {0x85, kProtocolPioIn, flags, 0x00, feature, 0x00, 0x01, 0x00,
          0x01, 0x00, kSmartLbaMid, 0x00, kSmartLbaHigh, kDeviceLba, kAtaSmart, 0x00};
}

std::optional<uint8_t> ata_status_from_sense(std::span<const uint8_t> sense) {
  if (sense.empty()) return std::nullopt;
  uint8_t response = sense[0] & 0x7F;
  // Descriptors start at byte 8 and end at 8 + sense[7]; each one's byte 1 is its length less 2.
  // With sense[7] = 14 and a status descriptor at 8, end is 22 and the status is sense[21].
  if (response == 0x72 || response == 0x73) {
    if (sense.size() < 8) return std::nullopt;
    size_t end = std::min<size_t>(sense.size(), size_t{8} + sense[7]);
    size_t at = 8;
    while (at + 2 <= end) {
      size_t len = size_t{2} + sense[at + 1];
      if (sense[at] == kAtaStatusDescriptor && at + 14 <= end && len >= 14) return sense[at + 13];
      at += len;
    }
    return std::nullopt;
  }
  if (response == 0x70 || response == 0x71) {
    // Fixed format carries the registers only with "ATA pass-through information available"
    // (00/1D) or with the aborted command that a refused ATA command becomes.
    if (sense.size() < 14) return std::nullopt;
    uint8_t key = sense[2] & 0x0F;
    bool passthrough_info = sense[12] == 0x00 && sense[13] == 0x1D;
    // Fixed format keeps the ATA status in byte 4.
    if (passthrough_info || key == 0x0B) return sense[4];
  }
  return std::nullopt;
}

SmartPage ata_smart_read(os::PassThrough& disk, uint8_t feature) {
  std::vector<uint8_t> data(kSmartPageSize, 0);
  auto cdb = smart_read_cdb(feature, 16, true);
  auto reply = disk.scsi_read(cdb, data);
  if (!reply) return std::unexpected(smart_error_from_io(reply.error()));
  if (reply->transport_failed) return std::unexpected(SmartUnavailable::Io);
  std::span<const uint8_t> sense(reply->sense.data(), reply->sense_len);
  if (auto status = ata_status_from_sense(sense)) {
    // The ERR bit means the drive aborted the SMART command.
    if (*status & kAtaErr) return std::unexpected(SmartUnavailable::Disabled);
    return data;
  }
  // Some drivers ignore CK_COND and answer a good command with GOOD and no registers.
  if (reply->status == kScsiGood) return data;
  if (reply->status == kScsiCheckCondition && sense.size() >= 3) {
    uint8_t response = sense[0] & 0x7F;
    // The sense key sits in byte 1 of descriptor format and byte 2 of fixed format.
    uint8_t key = (response >= 0x72 ? sense[1] : sense[2]) & 0x0F;
    // A SCSI device that does not know ATA PASS-THROUGH: as a driver without the request.
    if (key == kSenseIllegalRequest) return std::unexpected(SmartUnavailable::NotSupported);
  }
  return std::unexpected(SmartUnavailable::Io);
}

SmartPage sat_smart_read(os::PassThrough& disk, uint8_t feature, int cdb_len) {
  std::vector<uint8_t> data(kSmartPageSize, 0);
  auto cdb = smart_read_cdb(feature, cdb_len, false);
  auto reply = disk.scsi_read(cdb, data);
  if (!reply) return std::unexpected(smart_error_from_io(reply.error()));
  if (reply->transport_failed) return std::unexpected(SmartUnavailable::Io);
  // With no registers asked for, anything but GOOD is taken as the bridge refusing the command.
  if (reply->status != kScsiGood) return std::unexpected(SmartUnavailable::Bridge);
  return data;
}

}  // namespace dm
