/*
 * Linux side of PassThrough. open_pass_through checks that the path is a regular file or a block
 * device, then opens it read-only and non-blocking. The descriptor goes to a LinuxPassThrough,
 * which owns it and closes it when destroyed. scsi_read sends one from-device command through
 * SG_IO, and nvme_get_log_page sends one controller-wide admin Get Log Page. Both repeat the ioctl
 * on EINTR and turn any other failure into its errno.
 */
#include "pass_through.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <linux/nvme_ioctl.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "file.hpp"

namespace dm::os {
namespace {

// A drive in trouble may retry internally for seconds before it answers.
constexpr unsigned kTimeoutMs = 10000;
constexpr uint8_t kNvmeAdminGetLogPage = 0x02;
constexpr uint32_t kNvmeAllNamespaces = 0xFFFFFFFF;
// The driver byte's "sense data follows" value: a normal companion of CHECK CONDITION.
constexpr unsigned kDriverSense = 0x08;

class LinuxPassThrough final : public PassThrough {
 public:
  explicit LinuxPassThrough(int fd) : fd_(fd) {}
  ~LinuxPassThrough() override { ::close(fd_); }
  LinuxPassThrough(const LinuxPassThrough&) = delete;
  LinuxPassThrough& operator=(const LinuxPassThrough&) = delete;

  IoResult<ScsiReply> scsi_read(std::span<const uint8_t> cdb, std::span<uint8_t> data) override {
    // The command is copied into a zeroed 16-byte array, the most SG_IO takes here, so an empty or
    // longer one is refused before any ioctl.
    if (cdb.empty() || cdb.size() > 16) return io_fail(IoKind::InvalidInput, "bad command length");
    std::array<uint8_t, 16> cmd{};
    std::memcpy(cmd.data(), cdb.data(), cdb.size());
    ScsiReply reply;
    sg_io_hdr_t h{};
    h.interface_id = 'S';
    h.dxfer_direction = SG_DXFER_FROM_DEV;
    h.cmd_len = static_cast<unsigned char>(cdb.size());
    h.mx_sb_len = static_cast<unsigned char>(reply.sense.size());
    h.dxfer_len = static_cast<unsigned>(data.size());
    h.dxferp = data.data();
    h.cmdp = cmd.data();
    h.sbp = reply.sense.data();
    h.timeout = kTimeoutMs;
    int r;
    do {
      r = ::ioctl(fd_, SG_IO, &h);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return os_fail(errno);
    reply.status = h.status;
    // Only the low four bits of driver_status are kept. A reply with driver 0x08 and status 2 is a
    // normal CHECK CONDITION with sense data, not a transport failure; any other nonzero driver or
    // host value is.
    unsigned driver = h.driver_status & 0x0F;
    reply.transport_failed = h.host_status != 0 || (driver != 0 && driver != kDriverSense);
    // Clamped so that sense_len never exceeds the 32-byte sense array.
    reply.sense_len = std::min<size_t>(h.sb_len_wr, reply.sense.size());
    return reply;
  }

  IoResult<uint16_t> nvme_get_log_page(uint8_t log_id, std::span<uint8_t> data) override {
    if (data.size() < 4 || data.size() % 4 != 0) return io_fail(IoKind::InvalidInput, "bad log length");
    // The length goes in as a zero-based dword count split over two fields: 512 bytes give 127,
    // stored as log_id | 127 << 16 in cdw10, and 0 in cdw11.
    uint32_t dwords = static_cast<uint32_t>(data.size() / 4 - 1);
    nvme_admin_cmd c{};
    c.opcode = kNvmeAdminGetLogPage;
    c.nsid = kNvmeAllNamespaces;
    c.addr = reinterpret_cast<uintptr_t>(data.data());
    c.data_len = static_cast<uint32_t>(data.size());
    c.cdw10 = log_id | ((dwords & 0xFFFF) << 16);
    c.cdw11 = dwords >> 16;
    c.timeout_ms = kTimeoutMs;
    int r;
    do {
      r = ::ioctl(fd_, NVME_IOCTL_ADMIN_CMD, &c);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return os_fail(errno);
    // A nonnegative ioctl result is the NVMe completion status, not a byte count.
    return static_cast<uint16_t>(r);
  }

 private:
  int fd_;
};

}  // namespace

IoResult<std::unique_ptr<PassThrough>> open_pass_through(const std::string& path) {
  // A FIFO or a character device is never opened: either could hang or have effects.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return os_fail(errno);
  if (!S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode)) return io_fail(IoKind::InvalidInput, "not a disk device");
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return os_fail(errno);
  // It is wrapped before the check so that a failed check still closes the descriptor.
  std::unique_ptr<PassThrough> pt(new LinuxPassThrough(fd));
  if (auto t = check_source_descriptor(fd); !t) return std::unexpected(t.error());
  return pt;
}

}  // namespace dm::os
