/*
 * Opens a pass-through handle for each query and turns the disk's replies into a SmartResult. The
 * direct ATA path and the bridge path read the data page, then the thresholds page, and parse them
 * together; the NVMe path reads one log page. smart_for_disk picks the path by bus, or tries all
 * three when the bus does not settle it.
 */
#include "smart_query.hpp"

#include "ata_pass_through.hpp"
#include "ata_smart_data.hpp"
#include "nvme_health_log.hpp"

namespace dm {

SmartResult ata_smart(const std::string& path, const os::PassThroughOpener& open) {
  auto disk = open(path);
  if (!disk) return std::unexpected(smart_error_from_io(disk.error()));
  auto data = ata_smart_read(**disk, kSmartReadData);
  // A failed data read ends the query, but a failed thresholds read only leaves the thresholds
  // absent.
  if (!data) return std::unexpected(data.error());
  auto thresholds = ata_smart_read(**disk, kSmartReadThresholds);
  std::optional<Bytes> t;
  if (thresholds) t = Bytes(*thresholds);
  return parse_ata_smart(*data, t);
}

SmartResult sat_smart(const std::string& path, const os::PassThroughOpener& open) {
  auto disk = open(path);
  if (!disk) return std::unexpected(smart_error_from_io(disk.error()));
  // A failed read or parse with the 16-byte CDB retries with 12. Only when both lengths fail is
  // the result "bridge", whatever the underlying reasons were.
  for (int len : {16, 12}) {
    auto data = sat_smart_read(**disk, kSmartReadData, len);
    if (!data) continue;
    auto thresholds = sat_smart_read(**disk, kSmartReadThresholds, len);
    std::optional<Bytes> t;
    if (thresholds) t = Bytes(*thresholds);
    if (auto report = parse_ata_smart(*data, t)) return report;
  }
  return std::unexpected(SmartUnavailable::Bridge);
}

SmartResult nvme_health(const std::string& path, const os::PassThroughOpener& open) {
  auto disk = open(path);
  if (!disk) return std::unexpected(smart_error_from_io(disk.error()));
  // The buffer is exactly the log's size, so the 512-byte minimum of parse_nvme_health_log is met.
  std::vector<uint8_t> log(kNvmeHealthLogSize, 0);
  auto status = (*disk)->nvme_get_log_page(kNvmeHealthLogId, log);
  if (!status) return std::unexpected(smart_error_from_io(status.error()));
  // The controller refused a log every controller must keep: something is wrong with it.
  if (*status != 0) return std::unexpected(SmartUnavailable::Io);
  return parse_nvme_health_log(log);
}

SmartResult smart_for_disk(const std::string& path, std::optional<BusKind> bus, const os::PassThroughOpener& open) {
  if (bus) {
    switch (*bus) {
      case BusKind::Usb: return sat_smart(path, open);
      case BusKind::Nvme: return nvme_health(path, open);
      case BusKind::Sd:
      case BusKind::Virtual: return std::unexpected(SmartUnavailable::NotSupported);
      case BusKind::Sata:
      case BusKind::Scsi:
      case BusKind::Other: break;
    }
  }
  // Each attempt opens its own handle, so an unknown bus can mean up to three opens.
  auto direct = ata_smart(path, open);
  if (direct) return direct;
  if (auto bridge = sat_smart(path, open)) return bridge;
  if (auto nvme = nvme_health(path, open)) return nvme;
  // Returns why the direct ATA query failed, not the bridge or NVMe reason.
  return direct;
}

}  // namespace dm
