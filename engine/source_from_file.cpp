#include "source_from_file.hpp"

#include "os/disk_node.hpp"

namespace dm {

IoResult<DeviceSource> source_from_file(os::File file, bool direct) {
  if (!os::is_read_only_descriptor(file.fd())) return io_fail(IoKind::InvalidInput, "the disk was not opened read-only");
  auto info = file.info();
  if (!info) return std::unexpected(info.error());
  uint64_t len = 0;
  uint64_t sector = 512;
  bool block = false;
  switch (info->type) {
    case os::FileType::Regular:
      len = info->size;
      break;
    case os::FileType::BlockDevice: {
      auto size = file.block_device_size();
      if (!size) return std::unexpected(size.error());
      len = *size;
      sector = file.block_sector_size();
      block = true;
      break;
    }
    case os::FileType::Other:
      return io_fail(IoKind::InvalidInput, "not a disk device or an image file");
  }
  if (len == 0) return io_fail(IoKind::InvalidInput, "the device reports a size of zero");
  return DeviceSource(std::move(file), len, sector, block, direct && block);
}

}  // namespace dm
