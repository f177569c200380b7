// Disks, volumes and the destination check over fake sysfs trees and mountinfo texts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "app/command/scan_source.hpp"
#include "engine/disks/block_topology.hpp"
#include "engine/disks/destination_check.hpp"
#include "engine/disks/device_text.hpp"
#include "engine/disks/disk_entries.hpp"
#include "engine/disks/disk_list.hpp"
#include "engine/disks/mountinfo.hpp"
#include "engine/disks/volume_list.hpp"
#include "engine/disks/write_place.hpp"
#include "engine/os/liveness.hpp"
#include "test_support.hpp"

namespace dm {
namespace {

namespace fs = std::filesystem;

// A machine made of files: T/sys is a sysfs tree, T/dev holds stand-ins for device nodes (for
// the by-label links), and the calls a folder cannot fake come from tables.
class FakeMachine : public os::DiskHost {
 public:
  // make_dir runs before the base is built, since its result is the base's argument. make_roots
  // lays out the empty sysfs, by-label and udev folders under that temporary folder.
  FakeMachine() : os::DiskHost(make_roots(make_dir())) {}
  // Removes the whole temporary tree, links included.
  ~FakeMachine() override { fs::remove_all(top_); }

  // A block device's sysfs folder at devices/DEVPATH/NAME, reachable by number; a whole disk
  // also by /sys/block/NAME. `device` files go into the folder the "device" link names (the
  // folder above "block").
  std::string add_block(const std::string& devpath, const std::string& name, const std::string& num,
                        const std::map<std::string, std::string>& attrs = {},
                        const std::map<std::string, std::string>& device = {}) {
    // Worked example: add_block(kAta, "sda", "8:0") makes T/sys/devices/<kAta>/sda, links it from
    // /sys/dev/block/8:0 and /sys/block/sda, and points its device link at .../0:0:0:0, where the
    // device files go.
    std::string dir = sys() + "/devices/" + devpath + "/" + name;
    fs::create_directories(dir);
    // Like sysfs, the dev file holds "major:minor" and a newline.
    write(dir + "/dev", num + "\n");
    for (const auto& [k, v] : attrs) write(dir + "/" + k, v);
    link(dir, sys() + "/dev/block/" + num);
    // kVirt also ends in "/block", so loop, zram and dm devices get a /sys/block entry and a
    // device link too.
    if (devpath.ends_with("/block")) {
      link(dir, sys() + "/block/" + name);
      // Dropping the last six characters removes "/block", which leaves the device folder above
      // it.
      std::string parent = sys() + "/devices/" + devpath.substr(0, devpath.size() - 6);
      link(parent, dir + "/device");
      for (const auto& [k, v] : device) write(parent + "/" + k, v);
    }
    // parse_dev_number must succeed here; the dereference assumes every number the tests pass is
    // well formed.
    devnums_["/dev/" + name] = *parse_dev_number(num);
    // An empty file at T/dev/NAME gives by-label links and real_path something to resolve to.
    write(top_ + "/dev/" + name, "");
    return dir;
  }
  // A partition sits inside its disk's folder with a "partition" file, and is reachable by number
  // only, not through /sys/block.
  std::string add_partition(const std::string& disk_dir, const std::string& name, const std::string& num) {
    std::string dir = disk_dir + "/" + name;
    fs::create_directories(dir);
    write(dir + "/dev", num + "\n");
    write(dir + "/partition", "1\n");
    link(dir, sys() + "/dev/block/" + num);
    devnums_["/dev/" + name] = *parse_dev_number(num);
    write(top_ + "/dev/" + name, "");
    return dir;
  }
  // The link is named after the slave's folder, for example slaves/sda1, as sysfs names it.
  void add_slave(const std::string& dir, const std::string& slave_dir) {
    link(slave_dir, dir + "/slaves/" + fs::path(slave_dir).filename().string());
  }
  void mounts(const std::string& text) { write(roots().mountinfo, text); }
  // The link runs from by-label/NAME to the node file under T/dev, so resolving it lands inside
  // the fake tree.
  void label(const std::string& name, const std::string& dev) { link(top_ + dev, roots().by_label + "/" + name); }
  void udev(const std::string& num, const std::string& text) { write(roots().udev_data + "/b" + num, text); }
  // Gives an extra path, such as a /dev/mapper name, a device number with no sysfs folder of its
  // own.
  void alias(const std::string& path, const std::string& num) { devnums_[path] = *parse_dev_number(num); }

  // Free-space answers by exact path. Any other path gets total 1000 and free 400.
  std::map<std::string, os::FsSpace> spaces;
  // Answers environment() and nothing else.
  std::map<std::string, std::string> env;
  std::optional<os::PathPlace> place;  // what locate answers; the path's text otherwise
  std::map<std::string, os::PathPlace> places;  // locate's answers for these paths, before `place`
  std::set<std::string> hidden;                 // paths locate cannot walk to (EACCES)
  std::optional<std::set<std::string>> can_write;  // the folders the user may write; all when unset
  std::map<std::string, std::string> reals;        // real_path's answers outside /dev; none otherwise

  std::string sys() const { return roots().sysfs; }

  // Paths under /dev resolve inside T, so by-label links and node files are the fake ones. The
  // reals table overrides any other path, and anything left over resolves on the real file system.
  std::optional<std::string> real_path(const std::string& path) const override {
    if (path.starts_with("/dev/")) return os::DiskHost::real_path(top_ + path);
    if (auto it = reals.find(path); it != reals.end()) return it->second;
    return os::DiskHost::real_path(path);
  }
  // Only paths added through add_block, add_partition or alias have a number.
  std::optional<os::DevNum> block_device_number(const std::string& path) const override {
    auto it = devnums_.find(path);
    if (it == devnums_.end()) return std::nullopt;
    return it->second;
  }
  // A device path counts as existing even when only an alias names it and no file is behind it.
  bool exists(const std::string& path) const override {
    if (devnums_.contains(path)) return true;
    return os::DiskHost::exists(path);
  }
  std::optional<os::FsSpace> space(const std::string& path) const override {
    auto it = spaces.find(path);
    if (it != spaces.end()) return it->second;
    return os::FsSpace{1000, 400};
  }
  std::optional<std::string> environment(const char* name) const override {
    auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  }
  // Membership is by exact text, so a parent folder the user may write does not make its children
  // writable.
  bool writable(const std::string& path) const override { return !can_write || can_write->contains(path); }
  // Fixed, so relative paths in the tests resolve under /home/u.
  IoResult<std::string> current_dir() const override { return std::string("/home/u"); }
  // Order of answers: a hidden path fails with EACCES, then the places table, then place, and last
  // the path's own text on device 0:1.
  IoResult<os::PathPlace> locate(const std::string& p) const override {
    if (hidden.contains(p)) return os_fail(EACCES);
    if (auto it = places.find(p); it != places.end()) return it->second;
    if (place) return *place;
    return os::PathPlace{p, os::DevNum{0, 1}, std::nullopt};
  }

 private:
  // mkdtemp fills in the X's in place, and the result is copied into a string before tmpl goes out
  // of scope.
  static std::string make_dir() {
    char tmpl[] = "/tmp/dm-sysfs-XXXXXX";
    return ::mkdtemp(tmpl);
  }
  static os::HostRoots make_roots(const std::string& top) {
    os::HostRoots r;
    r.sysfs = top + "/sys";
    r.mountinfo = top + "/mountinfo";
    r.by_label = top + "/dev/disk/by-label";
    r.udev_data = top + "/udev";
    fs::create_directories(r.sysfs + "/block");
    fs::create_directories(r.sysfs + "/dev/block");
    fs::create_directories(r.by_label);
    fs::create_directories(r.udev_data);
    return r;
  }
  // Parent folders are made first, and binary mode writes the text byte for byte.
  static void write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  // The target is not checked. Links may point at folders or files, and sysfs's device link points
  // at a folder.
  static void link(const std::string& target, const std::string& at) {
    fs::create_directories(fs::path(at).parent_path());
    fs::create_directory_symlink(target, at);
  }

  // Members are initialised after the base class, so roots() is already set when the top folder is
  // read back from the mountinfo path.
  std::string top_ = fs::path(roots().mountinfo).parent_path().string();
  std::map<std::string, os::DevNum> devnums_;
};

constexpr const char* kAta = "pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0/block";
constexpr const char* kUsb = "pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/host6/target6:0:0/6:0:0:0/block";
constexpr const char* kVirt = "virtual/block";

// A four-byte header whose last byte is the serial's length, then the serial. A single length byte
// limits it to 255 characters.
std::string vpd80(const std::string& serial) {
  std::string page = {'\0', '\x80', '\0', static_cast<char>(serial.size())};
  return page + serial;
}

// The machine most tests use: a SATA disk with the system on it, a USB stick, an NVMe disk,
// an SD card, a virtio disk, loop devices, and the kinds of /sys/block entry that are no disk.
struct Machine : FakeMachine {
  std::string sda, sda1, sda2, sdb, sdb1;
  Machine() {
    // The vendor "ATA" is expected to be dropped, and the page serial's surrounding spaces
    // trimmed.
    sda = add_block(kAta, "sda", "8:0", {{"size", "1953525168\n"}, {"removable", "0\n"}},
                    {{"vendor", "ATA     \n"}, {"model", "Samsung SSD 860 \n"}, {"vpd_pg80", vpd80("  S3Z9NB0K123456 ")}});
    sda1 = add_partition(sda, "sda1", "8:1");
    sda2 = add_partition(sda, "sda2", "8:2");
    // The page serial here is expected to be overridden by the USB serial written next.
    sdb = add_block(kUsb, "sdb", "8:16", {{"size", "62521344\n"}, {"removable", "1\n"}},
                    {{"vendor", "SanDisk \n"}, {"model", "Cruzer Blade    \n"}, {"vpd_pg80", vpd80("IGNORED")}});
    write_usb_serial("4C530001230512118293");
    sdb1 = add_partition(sdb, "sdb1", "8:17");
    std::string ctrl = "pci0000:00/0000:00:01.1/0000:01:00.0/nvme/nvme0";
    add_block(ctrl + "/block", "nvme0n1", "259:0", {{"size", "1000215216\n"}, {"removable", "0\n"}},
              {{"model", "WD Blue SN570 1TB\n"}, {"serial", "21345X801234\n"}});
    add_block("platform/fe320000.mmc/mmc_host/mmc0/mmc0:aaaa/block", "mmcblk0", "179:0",
              {{"size", "62333952\n"}, {"removable", "0\n"}}, {{"name", "SC64G\n"}, {"serial", "0x2bc1e5a7\n"}});
    // mmcblk0boot0 is no whole-disk name, so it is not listed even though it has a /sys/block
    // entry.
    add_block("platform/fe320000.mmc/mmc_host/mmc0/mmc0:aaaa/block", "mmcblk0boot0", "179:8", {{"size", "8192\n"}});
    add_block("pci0000:00/0000:00:02.0/virtio1/block", "vda", "254:0",
              {{"size", "536870912\n"}, {"removable", "0\n"}, {"serial", "7700112233445566\n"}});
    // loop1 has no backing file and is expected to be left out of the list; loop2 and loop10 check
    // that sorting is numeric.
    for (auto [n, num, backing] : {std::tuple{"loop2", "7:2", "/tmp/b.img\n"}, std::tuple{"loop10", "7:10", "/tmp/a.img\n"},
                                   std::tuple{"loop1", "7:1", ""}}) {
      std::map<std::string, std::string> a = {{"size", "8192\n"}, {"removable", "0\n"}};
      if (*backing) a["loop/backing_file"] = backing;
      add_block(kVirt, n, num, a);
    }
    // zram0, sr0 and the hidden nvme0c0n1 each have a /sys/block entry but are expected to be no
    // disk.
    add_block(kVirt, "zram0", "253:0", {{"size", "8192\n"}});
    add_block("pci0000:00/0000:00:1f.2/ata2/host1/target1:0:0/1:0:0:0/block", "sr0", "11:0", {{"size", "8192\n"}});
    add_block(kVirt, "nvme0c0n1", "259:9", {{"size", "8192\n"}, {"hidden", "1\n"}});
    // / sits on sda2, /boot/efi on sda1 and the stick on sdb1. The \040 in the mount point is the
    // space in "MY STICK".
    mounts("21 1 0:20 / /proc rw - proc proc rw\n"
           "27 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
           "30 27 8:1 / /boot/efi rw - vfat /dev/sda1 rw\n"
           "40 27 8:17 / /media/u/MY\\040STICK rw,nosuid shared:5 - exfat /dev/sdb1 rw\n");
  }
  void write_usb_serial(const std::string& s) {
    // Both the USB device and the root hub above it have a serial; the expected serial is the
    // device's, the one nearer the disk.
    std::ofstream(sys() + "/devices/pci0000:00/0000:00:14.0/usb1/1-2/idVendor") << "0781\n";
    std::ofstream(sys() + "/devices/pci0000:00/0000:00:14.0/usb1/1-2/serial") << s << "\n";
    std::ofstream(sys() + "/devices/pci0000:00/0000:00:14.0/usb1/idVendor") << "1d6b\n";
    std::ofstream(sys() + "/devices/pci0000:00/0000:00:14.0/usb1/serial") << "0000:00:14.0\n";
  }
};

// Arguments follow DiskRecord's field order, for building expected lists briefly.
DiskRecord rec(std::string path, std::string vendor, std::string product, std::string serial, uint64_t size,
               bool removable, bool system, BusKind bus) {
  return DiskRecord{std::move(path), std::move(vendor), std::move(product), std::move(serial), size, removable, system, bus};
}

// A disk that went away as Linux shows it: its SCSI device "offline", or its node gone from
// sysfs; a disk still there, with or without a SCSI layer, is not lost. The same tree serves
// the open-file test, which for a regular file compares the length alone.
TEST(DeviceLiveness, SeenThroughSysfs) {
  FakeMachine m;
  m.add_block(kUsb, "sdb", "8:16", {}, {{"state", "running\n"}});
  m.add_block("pci0000:00/0000:00:14.0/usb1/1-3/1-3:1.0/host7/target7:0:0/7:0:0:0/block", "sdc", "8:32", {},
              {{"state", "offline\n"}});
  m.add_block(kVirt, "loop0", "7:0");
  m.add_block(kAta, "sda", "8:0", {}, {{"state", "blocked"}});
  // 8:48 was never added, so its number link does not exist.
  const std::pair<os::DevNum, bool> cases[] = {
      {{8, 16}, false},  // running
      {{8, 32}, true},   // offline
      {{7, 0}, false},   // no SCSI device at all
      {{8, 0}, false},   // blocked for a moment: still there
      {{8, 48}, true},   // its node is gone
  };
  for (const auto& [dev, lost] : cases) EXPECT_EQ(os::sysfs_says_lost(m.sys(), dev), lost) << dev.text();
  // Removing the number link after the fact stands for unplugging.
  fs::remove(m.sys() + "/dev/block/8:16");
  EXPECT_TRUE(os::sysfs_says_lost(m.sys(), {8, 16})) << "unplugged after it was opened";

  // The image sits inside the temporary folder, so the destructor removes it too. Its content is
  // ten bytes long.
  std::string file = m.sys() + "/../image";
  std::ofstream(file) << "0123456789";
  auto f = os::File::open_read_only(file);
  ASSERT_TRUE(f);
  // With a length of 10 the file matches and is not lost; with 4096 it differs and counts as lost.
  EXPECT_FALSE(os::device_is_lost(*f, 10, m.sys()));
  EXPECT_TRUE(os::device_is_lost(*f, 4096, m.sys()));
}

TEST(DiskList, EveryKindOfDiskFromSysfs) {
  Machine m;
  // Sizes are sectors times 512, and the list is in disk_name_less order. system is set only for
  // sda, which holds /.
  std::vector<DiskRecord> want = {
      rec("/dev/loop2", "", "", "", 8192 * 512, false, false, BusKind::Virtual),
      rec("/dev/loop10", "", "", "", 8192 * 512, false, false, BusKind::Virtual),
      rec("/dev/mmcblk0", "", "SC64G", "0x2bc1e5a7", 62333952ull * 512, false, false, BusKind::Sd),
      rec("/dev/nvme0n1", "", "WD Blue SN570 1TB", "21345X801234", 1000215216ull * 512, false, false, BusKind::Nvme),
      rec("/dev/sda", "", "Samsung SSD 860", "S3Z9NB0K123456", 1953525168ull * 512, false, true, BusKind::Sata),
      rec("/dev/sdb", "SanDisk", "Cruzer Blade", "4C530001230512118293", 62521344ull * 512, true, false, BusKind::Usb),
      rec("/dev/vda", "", "", "7700112233445566", 536870912ull * 512, false, false, BusKind::Virtual),
  };
  EXPECT_EQ(list_disks(m), want);
}

TEST(DiskList, SystemDiskFollowsSystemDrive) {
  Machine m;
  auto system_of = [&] {
    std::vector<std::string> out;
    for (const auto& d : list_disks(m))
      if (d.system) out.push_back(d.path);
    return out;
  };
  // With SystemDrive unset, the system disk is the one that holds /.
  EXPECT_EQ(system_of(), std::vector<std::string>{"/dev/sda"}) << "unset: the disk of /";
  // A path inside the stick's mount, even below its root, marks sdb.
  m.env["SystemDrive"] = "/media/u/MY STICK/sub";
  EXPECT_EQ(system_of(), std::vector<std::string>{"/dev/sdb"});
  m.env["SystemDrive"] = "relative/path";
  EXPECT_EQ(system_of(), std::vector<std::string>{"/dev/sda"}) << "relative to the current folder /home/u";
  // With / on an overlay and no SystemDrive, no disk is marked.
  m.mounts("27 1 0:30 / / rw - overlay overlay rw\n");
  m.env.clear();
  EXPECT_EQ(system_of(), std::vector<std::string>{}) << "a root on no disk marks no disk";
}

TEST(DiskList, NamesAndOrder) {
  for (const char* n : {"sda", "sdaa", "vdb", "xvda", "hdc", "nvme0n1", "nvme12n3", "mmcblk0", "mmcblk1", "loop0", "loop127"})
    EXPECT_TRUE(is_whole_disk_name(n)) << n;
  for (const char* n : {"sda1", "sd", "nvme0n1p1", "nvme0c0n1", "nvme0", "mmcblk0p1", "mmcblk0boot0", "mmcblk0rpmb",
                        "loop", "loop0p1", "zram0", "sr0", "dm-0", "md0", "nbd0", "ram0", "sdA"})
    EXPECT_FALSE(is_whole_disk_name(n)) << n;
  std::vector<std::string> names = {"sdaa", "sdb", "loop10", "sda", "loop2", "sdz", "nvme1n1", "nvme0n2", "nvme0n10"};
  // Worked example: loop2 comes before loop10 because the number is compared as a number, and sdz
  // before sdaa because the shorter name comes first.
  std::sort(names.begin(), names.end(), disk_name_less);
  EXPECT_EQ(names, (std::vector<std::string>{"loop2", "loop10", "nvme0n2", "nvme0n10", "nvme1n1", "sda", "sdb", "sdz", "sdaa"}));
}

TEST(DiskList, AtMostSixtyFourDisks) {
  FakeMachine m;
  // A backing file is needed for a loop to be listed, which the Machine's loop1 shows.
  for (int i = 0; i < 70; ++i)
    m.add_block(kVirt, "loop" + std::to_string(i), "7:" + std::to_string(i),
                {{"size", "8\n"}, {"loop/backing_file", "/x\n"}});
  auto disks = list_disks(m);
  // Seventy are offered but only the first 64 in name order, loop0 to loop63, are kept.
  ASSERT_EQ(disks.size(), 64u);
  EXPECT_EQ(disks.front().path, "/dev/loop0");
  EXPECT_EQ(disks.back().path, "/dev/loop63");
}

TEST(DiskList, BusFromSysfsPath) {
  struct Case {
    const char* name;
    const char* path;
    BusKind want;
  } cases[] = {
      {"sda", "devices/pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0/block/sda", BusKind::Sata},
      {"sdb", "devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host4/target4:0:0/4:0:0:0/block/sdb", BusKind::Usb},
      {"sdc", "devices/pci0000:00/0000:00:10.0/host2/target2:0:0/2:0:0:0/block/sdc", BusKind::Scsi},
      {"sdd", "devices/pci0000:00/0000:00:04.0/virtio2/host0/target0:0:0/0:0:0:0/block/sdd", BusKind::Virtual},
      {"nvme0n1", "devices/pci0000:00/0000:00:01.1/0000:01:00.0/nvme/nvme0/nvme0n1", BusKind::Nvme},
      {"nvme0n1", "devices/virtual/nvme-subsystem/nvme-subsys0/nvme0n1", BusKind::Nvme},
      {"mmcblk0", "devices/platform/fe320000.mmc/mmc_host/mmc0/mmc0:aaaa/block/mmcblk0", BusKind::Sd},
      {"sde", "devices/pci0000:00/0000:00:14.0/usb1/1-4/1-4:1.0/host7/target7:0:0/7:0:0:1/block/sde", BusKind::Usb},
      {"vda", "devices/pci0000:00/0000:00:02.0/virtio1/block/vda", BusKind::Virtual},
      {"xvda", "devices/vbd-51712/block/xvda", BusKind::Virtual},
      {"loop0", "devices/virtual/block/loop0", BusKind::Virtual},
      {"hda", "devices/pci0000:00/0000:00:01.1/ide0/0.0/block/hda", BusKind::Other},
  };
  // sdd sits under a SCSI host but below virtio, and is Virtual. sdc has no ata, usb or virtio
  // folder and is Scsi. hda's ide path is Other.
  for (const auto& c : cases) EXPECT_EQ(bus_from_sysfs_path(c.name, c.path), c.want) << c.path;
}

TEST(DiskList, MissingAttributesGiveEmptyFields) {
  FakeMachine m;
  m.add_block(kAta, "sda", "8:0");
  // With no attributes or device files, the record has empty text, size 0, and the bus still read
  // from the path.
  auto d = query_disk(m, "sda", std::nullopt);
  ASSERT_TRUE(d);
  EXPECT_EQ(*d, rec("/dev/sda", "", "", "", 0, false, false, BusKind::Sata));
  EXPECT_FALSE(query_disk(m, "sdx", std::nullopt)) << "no sysfs entry: nothing";
  // Twenty digits do not fit in 64 bits, so the size becomes 0 rather than a wrapped value.
  m.add_block(kVirt, "loop0", "7:0", {{"size", "99999999999999999999\n"}, {"loop/backing_file", "/x\n"}});
  EXPECT_EQ(query_disk(m, "loop0", std::nullopt)->size, 0u) << "a size that does not fit is unknown";
}

TEST(VolumeList, MountsThatAreVolumes) {
  Machine m;
  // dm-0 sits over sda1 and sdb1, so /srv/data spans both disks.
  std::string dm0 = m.add_block(kVirt, "dm-0", "252:0");
  m.add_slave(dm0, m.sda1);
  m.add_slave(dm0, m.sdb1);
  m.alias("/dev/mapper/vg-data", "252:0");
  // Udev's data names the file system ntfs, and it is expected to be shown as NTFS for the fuseblk
  // mount.
  m.udev("8:17", "S:disk/by-uuid/x\nE:ID_FS_UUID=x\nE:ID_FS_TYPE=ntfs\n");
  // The label link is written with udev's \x20 escape and is expected back as "MY STICK".
  m.label("MY\\x20STICK", "/dev/sdb1");
  m.spaces["/media/u/MY STICK"] = {64000, 1000};
  m.spaces["/srv/full"] = {10, 20};
  // Pseudo file systems, a subfolder bind of sda2, NFS, a loop snap, both sr0 mounts, the deeper
  // btrfs bind, the unknown sdq1 and the non-mount line are all expected to be left out of the
  // list.
  m.mounts(
      "21 1 0:20 / /proc rw - proc proc rw\n"
      "22 1 0:21 / /sys rw - sysfs sysfs rw\n"
      "23 1 0:5 / /dev rw - devtmpfs devtmpfs rw\n"
      "24 1 0:22 / /run rw - tmpfs tmpfs rw\n"
      "27 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
      "30 27 8:1 / /boot/efi rw shared:2 master:1 - vfat /dev/sda1 rw\n"
      "31 27 8:2 /home/u/share /srv/share rw - ext4 /dev/sda2 rw\n"
      "32 27 0:45 / /media/u/MY\\040STICK rw,nosuid - fuseblk /dev/sdb1 rw\n"
      "33 27 0:46 / /mnt/nas rw - nfs4 server:/export rw\n"
      "34 27 7:3 / /snap/core/1 ro - squashfs /dev/loop3 ro\n"
      "35 27 11:0 / /media/cdrom ro - iso9660 /dev/sr0 ro\n"
      "36 27 11:0 / /media/dvd ro - udf /dev/sr0 ro\n"
      "37 27 252:0 / /srv/data rw - xfs /dev/mapper/vg-data rw\n"
      "38 27 0:50 /@ /srv/btrfs rw - btrfs /dev/sdb1 rw\n"
      "39 27 0:50 /@home /srv/btrfs/home rw - btrfs /dev/sdb1 rw\n"
      "40 27 0:50 /@home/u/x /srv/bound rw - btrfs /dev/sdb1 rw\n"
      "41 27 8:1 / /srv/old rw - ntfs3 /dev/sda1 rw\n"
      "42 27 8:17 / /srv/old rw - exfat /dev/sdb1 rw\n"
      "43 27 8:1 / /srv/tab\\011and\\012newline\\134 rw - ntfs /dev/sda1 rw\n"
      "44 27 8:1 / /srv/full rw - vfat /dev/sda1 rw\n"
      "45 27 0:51 / /srv/gone rw - ext4 /dev/sdq1 rw\n"
      "46 27 8:2 / /srv/root-too rw - ext4 /dev/root rw\n"
      "not a mount line\n");
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& v : list_volumes(m)) got.emplace_back(v.root, v.fs);
  // The second mount on /srv/old replaces the first, keeping the first's place but taking its file
  // system. /srv/root-too is kept through its device number, although its source is /dev/root.
  std::vector<std::pair<std::string, std::string>> want = {
      {"/", "ext4"},          {"/boot/efi", "FAT32"},     {"/media/u/MY STICK", "NTFS"},
      {"/srv/data", "xfs"},   {"/srv/btrfs", "btrfs"},    {"/srv/btrfs/home", "btrfs"},
      {"/srv/old", "exFAT"},  {"/srv/tab\tand\nnewline\\", "NTFS"}, {"/srv/full", "FAT32"},
      {"/srv/root-too", "ext4"},
  };
  EXPECT_EQ(got, want);
  auto vols = list_volumes(m);
  auto find = [&](const std::string& root) { return *std::find_if(vols.begin(), vols.end(), [&](auto& v) { return v.root == root; }); };
  // A complete record: the label from by-label, the stick's whole disk, its space from the spaces
  // table, and removable from the disk.
  EXPECT_EQ(find("/media/u/MY STICK"),
            (VolumeRecord{"/media/u/MY STICK", "MY STICK", "NTFS", {"/dev/sdb"}, 64000, 1000, true}));
  EXPECT_EQ(find("/srv/data").disks, (std::vector<std::string>{"/dev/sda", "/dev/sdb"})) << "device-mapper slaves";
  EXPECT_EQ(find("/").disks, std::vector<std::string>{"/dev/sda"});
  EXPECT_EQ(find("/").removable, false);
  EXPECT_EQ(find("/").label, "");
}

// Builds a stack: md0 mirrors sdb3 and sda3, dm-1 sits over md0p1 and sda4, and dm-2 sits over
// dm-1.
TEST(VolumeList, LayersFollowedDown) {
  FakeMachine m;
  std::string sda = m.add_block(kAta, "sda", "8:0");
  std::string sdb = m.add_block(kAta, "sdb", "8:16");
  std::string sda3 = m.add_partition(sda, "sda3", "8:3");
  std::string sda4 = m.add_partition(sda, "sda4", "8:4");
  std::string sdb3 = m.add_partition(sdb, "sdb3", "8:19");
  std::string md0 = m.add_block(kVirt, "md0", "9:0");
  m.add_slave(md0, sdb3);
  m.add_slave(md0, sda3);
  std::string md0p1 = m.add_partition(md0, "md0p1", "259:1");
  std::string dm1 = m.add_block(kVirt, "dm-1", "252:1");
  m.add_slave(dm1, md0p1);
  m.add_slave(dm1, sda4);
  std::string dm2 = m.add_block(kVirt, "dm-2", "252:2");
  m.add_slave(dm2, dm1);
  auto paths = [&](const char* num) {
    std::vector<std::string> out;
    for (auto n : volume_disk_numbers(m, *parse_dev_number(num))) out.push_back(*disk_path(m, n));
    return out;
  };
  EXPECT_EQ(paths("8:0"), std::vector<std::string>{"/dev/sda"}) << "a whole disk is its own";
  EXPECT_EQ(paths("8:3"), std::vector<std::string>{"/dev/sda"});
  EXPECT_EQ(paths("9:0"), (std::vector<std::string>{"/dev/sda", "/dev/sdb"})) << "md slaves in name order";
  // Worked example: dm-2 leads to dm-1, whose slaves go in name order, md0p1 before sda4. md0p1
  // leads through md0 to sda3 and sdb3, giving sda and sdb, then sda4 adds sda again.
  EXPECT_EQ(paths("252:2"), (std::vector<std::string>{"/dev/sda", "/dev/sdb", "/dev/sda"}))
      << "crypt over LVM over a partitioned mirror and a partition; repeats kept";
  // A number sysfs does not know yields no disks, not an error.
  EXPECT_TRUE(paths("1:99").empty()) << "unknown to sysfs";
}

// Two volumes share /mnt/a, and the later one (index 3) is expected to win.
TEST(VolumeList, PathToVolume) {
  std::vector<VolumeRecord> vols(5);
  vols[0].root = "/";
  vols[1].root = "/mnt/a";
  vols[2].root = "/mnt/ab";
  vols[3].root = "/mnt/a";
  vols[4].root = "/media/x y";
  struct Case {
    const char* path;
    int want;
  } cases[] = {
      {"/", 0}, {"/etc/x", 0}, {"/mnt", 0}, {"/mnt/a", 3}, {"/mnt/a/b/c", 3}, {"/mnt/ab/c", 2}, {"/mnt/abc", 0},
      {"/media/x y/z", 4}, {"/MNT/a", 0}, {"relative", -1}, {"", -1},
  };
  for (const auto& c : cases) {
    const VolumeRecord* v = volume_for_path(vols, c.path);
    EXPECT_EQ(v ? static_cast<int>(v - vols.data()) : -1, c.want) << c.path;
  }
  EXPECT_EQ(volume_for_path({}, "/x"), nullptr);
}

TEST(MountInfo, FieldsAndEscapes) {
  // Of the ten lines, five parse. The bad id, a device without a colon, no "-" separator, nothing
  // after the "-", and the empty line are all dropped.
  auto m = parse_mountinfo(
      "36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 - ext3 /dev/root rw,errors=continue\n"
      "37 36 8:1 / /a\\040b\\011c\\012d\\134e\\\\x rw - vfat /dev/sd\\040b1 rw\n"
      "38 36 8:2 / /no/optional rw - ext4 /dev/sda2\n"
      "39 36 8:3 / /bad\\9\\400\\04 rw shared:3 shared:4 unbindable - ext4 /dev/sda3 rw\n"
      "x 36 8:3 / /bad-id rw - ext4 /dev/sda3 rw\n"
      "40 36 8 / /bad-dev rw - ext4 /dev/sda3 rw\n"
      "41 36 8:3 / /no-dash rw ext4 /dev/sda3 rw\n"
      "42 36 8:3 / /short rw -\n"
      "\n"
      "43 36 4294967295:1 / /last rw - ext4 /dev/x rw");
  ASSERT_EQ(m.size(), 5u);
  // The optional "master:1" field does not shift what follows, and a mount that is not an overlay
  // has empty upper and work folders.
  EXPECT_EQ(m[0], (MountEntry{36, 35, {98, 0}, "/mnt1", "/mnt/parent", "ext3", "/dev/root", "", ""}));
  // \040, \011, \012 and \134 decode to a space, a tab, a newline and a backslash. The two
  // backslashes before x are not an escape and stay.
  EXPECT_EQ(m[1].mount_point, "/a b\tc\nd\\e\\\\x");
  EXPECT_EQ(m[1].source, "/dev/sd b1");
  EXPECT_EQ(m[2].source, "/dev/sda2");
  // Escapes that are too short or out of range are kept as written rather than dropping the line.
  EXPECT_EQ(m[3].mount_point, "/bad\\9\\400\\04") << "not an escape: kept as written";
  // A major at the top of the 32-bit range still parses.
  EXPECT_EQ(m[4].dev, (os::DevNum{4294967295u, 1}));
}

// An overlay's writes go to its upper and work folders: their paths come from the super
// options, escapes decoded, a comma inside a path written by the kernel as \054.
TEST(MountInfo, OverlayLayers) {
  auto m = parse_mountinfo(
      "50 27 0:70 / /mnt/ov rw - overlay overlay rw,lowerdir=/l1:/l2,upperdir=/media/u/STICK/u\\054p,"
      "workdir=/media/u/STICK/w\\040k,uuid=on\n"
      "51 27 0:71 / /mnt/ro rw - overlay overlay ro,lowerdir=/a:/b\n"
      "52 27 0:72 / /mnt/x rw - ext4 /dev/sda3 rw,upperdir=/nothing\n"
      "53 27 0:73 / /mnt/y rw - overlay overlay\n");
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m[0].upper_dir, "/media/u/STICK/u,p");
  EXPECT_EQ(m[0].work_dir, "/media/u/STICK/w k");
  EXPECT_EQ(m[0].source, "overlay");
  // With no upperdir in its options, the overlay has neither folder.
  EXPECT_EQ((m[1].upper_dir + m[1].work_dir), "") << "a read-only overlay writes nowhere";
  EXPECT_EQ(m[2].upper_dir, "") << "only an overlay's options are layers";
  EXPECT_EQ(m[3].upper_dir, "") << "no super options at all";
}

TEST(DeviceText, CleanedAndDecoded) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"  Samsung SSD 860  \n", "Samsung SSD 860"},
      {"WD\0garbage", "WD"},
      {"\xC2\xA0 NBSP \xE3\x80\x80", "NBSP"},
      {"Bad\xFF\xFEText", "Bad\xEF\xBF\xBD\xEF\xBF\xBDText"},
      {"\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"", ""},
  };
  // Blanks, including multi-byte ones, are trimmed at both ends, and a NUL ends the text. Each bad
  // byte becomes its own replacement character, so the three-byte case yields three. Valid UTF-8
  // such as "café" is left alone.
  for (const auto& c : cases) EXPECT_EQ(clean_device_text(c.in), c.want) << c.in;
  auto page = [](std::string s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  // Length byte 6 covers " ABC12", which is trimmed to "ABC12". A length past the data is cut to
  // what is there. A different page byte or a header with no length gives empty text.
  EXPECT_EQ(vpd_serial(page(std::string("\0\x80\0\x06 ABC12", 10))), "ABC12");
  EXPECT_EQ(vpd_serial(page(std::string("\0\x80\0\x40 ABC", 8))), "ABC") << "length past the bytes";
  EXPECT_EQ(vpd_serial(page(std::string("\0\x83\0\x03" "ABC", 7))), "") << "another page";
  EXPECT_EQ(vpd_serial(page(std::string("\0\x80\0", 3))), "");
  // Only \x with two hex digits is decoded; "\xzz" and the cut-off "\x2" stay as written.
  EXPECT_EQ(decode_udev_name("MY\\x20STICK\\x2fA\\xzz\\x2"), "MY STICK/A\\xzz\\x2");
}

// Builds a VolumeRecord with an empty label and not removable.
VolumeRecord vol(std::string root, std::string fs, std::vector<std::string> disks, uint64_t total, uint64_t free) {
  return VolumeRecord{std::move(root), "", std::move(fs), std::move(disks), total, free, false};
}

TEST(DiskEntries, NamesLettersAndUse) {
  std::vector<DiskRecord> disks = {
      rec("/dev/sda", "WDC", "WDC WD10EZEX", "S1", 1000, false, true, BusKind::Sata),
      rec("/dev/sdb", " Kingston ", "DataTraveler ", "", 2000, true, false, BusKind::Usb),
      rec("/dev/sdc", "Generic", "", "", 3000, false, false, BusKind::Scsi),
      rec("/dev/sdd", "", "", "", 4000, false, false, BusKind::Other),
      rec("/dev/sde", "X", "Y", "", 0, false, false, BusKind::Other),
      rec("/dev/nvme0n1", "", "Samsung 980", "", 5000, false, false, BusKind::Nvme),
  };
  std::vector<VolumeRecord> vols = {
      vol("/", "ext4", {"/dev/sda"}, 500, 100),
      vol("/srv/span", "", {"/dev/sda", "/dev/sdb"}, 300, 400),
      vol("/media/u/STICK/", "FAT32", {"/dev/sdb"}, 100, 50),
      vol("/mnt/none", "ext4", {}, 100, 50),
  };
  // Worked example for sda: used is 400 from / alone (500 total, 100 free); the spanning volume,
  // with more free than total, adds nothing. Empty file-system names are left out of the list, and
  // a root's trailing slash is dropped.
  auto e = disk_entries(disks, vols);
  ASSERT_EQ(e.size(), 5u) << "a disk of size 0 is left out";
  // The product already begins with the vendor, so the name is not doubled.
  EXPECT_EQ(e[0], (DiskEntry{"/dev/sda", "WDC WD10EZEX", 1000, "sata", false, true, "S1", {"/", "/srv/span"}, {"ext4"}, 400}));
  // The vendor and product are trimmed and joined with one blank.
  EXPECT_EQ(e[1], (DiskEntry{"/dev/sdb", "Kingston DataTraveler", 2000, "usb", true, false, "", {"/srv/span", "/media/u/STICK"},
                             {"FAT32"}, 50}));
  EXPECT_EQ(e[2].name, "Generic ") << "a vendor with an empty product keeps its blank";
  // A disk with no volumes has no used figure rather than 0.
  EXPECT_EQ(e[2].used, std::nullopt);
  EXPECT_TRUE(e[2].letters.empty());
  // With neither vendor nor product, the path serves as the name.
  EXPECT_EQ(e[3].name, "/dev/sdd");
  EXPECT_EQ(e[4].name, "Samsung 980");
  // The prefix test is case-sensitive, so "samsung" is still joined before the product.
  EXPECT_EQ(disk_display_name("samsung", "Samsung 980", "p"), "samsung Samsung 980") << "case counts";
}

TEST(Commands, TargetsAndFreeSpace) {
  Machine m;
  // Source /dev/sdb: the three Machine mounts are returned, and the stick's volume is flagged as
  // on the source.
  auto t = run_targets(m, std::string("/dev/sdb"));
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0], (TargetEntry{"/", "", "ext4", 1000, 400, false, false, "/", true}));
  EXPECT_EQ(t[2].root, "/media/u/MY STICK");
  EXPECT_TRUE(t[2].on_source);
  EXPECT_FALSE(run_targets(m, std::nullopt)[2].on_source);
  // The source is compared by its text as a disk path, so /dev/sdb1 does not flag the stick's
  // volume.
  EXPECT_FALSE(run_targets(m, std::string("/dev/sdb1"))[2].on_source) << "exact text of a disk path";

  // The path does not exist yet; the volume is found from its text prefix.
  auto f = run_free_space(m, "/media/u/MY STICK/photos/new", std::string("/dev/sdb"));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->root, "/media/u/MY STICK");
  EXPECT_TRUE(f->on_source);
  // An empty path is invalid even with no source.
  EXPECT_EQ(run_free_space(m, "", std::nullopt).error().code, codes::invalid);
  m.mounts("27 1 8:17 / /media/x rw - exfat /dev/sdb1 rw\n");
  // /etc is under no volume once / is gone from the mounts, so the answer is not_found with an
  // empty message.
  EXPECT_EQ(run_free_space(m, "/etc", std::nullopt).error(), (CommandError{codes::not_found, ""}));
  m.place = os::PathPlace{"/media/x/real", {0, 1}, std::nullopt};
  // locate's answer, not the link's own text, picks the volume.
  EXPECT_EQ(run_free_space(m, "/home/u/link-to-stick", std::nullopt)->root, "/media/x") << "a link followed";

  auto d = run_disks(m);
  auto sdb = std::find_if(d.begin(), d.end(), [](auto& e) { return e.path == "/dev/sdb"; });
  ASSERT_NE(sdb, d.end());
  // The stick's letters follow the current mounts, so the remount to /media/x shows there.
  EXPECT_EQ(sdb->letters, std::vector<std::string>{"/media/x"});
}

// Where the program's folders go for a user who may not write every volume's root: the home
// on the volume that holds it, the root elsewhere, and no place at all (not writable) where
// neither is open to the user.
TEST(Commands, TargetsForTheUser) {
  struct Case {
    const char* name;
    std::set<std::string> can_write;
    std::optional<std::string> home;
    std::map<std::string, std::string> reals;
    std::vector<std::pair<std::string, bool>> expect;  // folder and writable of /, /boot/efi, the stick, /home
  };
  // Worked example for the link case: HOME /home/u resolves to /srv/u, which is under /, so the /
  // volume gets folder /home/u. It is writable because /srv/u is in can_write, though the folder
  // shown is HOME's own text.
  const std::vector<Case> cases = {
      {"root may write every root", {"/", "/boot/efi", "/media/u/MY STICK", "/home"}, "/home/u", {{"/home/u", "/home/u"}},
       {{"/", true}, {"/boot/efi", true}, {"/media/u/MY STICK", true}, {"/home", true}}},
      {"the home's volume takes the home", {"/home/u", "/media/u/MY STICK"}, "/home/u/", {{"/home/u/", "/home/u"}},
       {{"/", false}, {"/boot/efi", false}, {"/media/u/MY STICK", true}, {"/home/u", true}}},
      {"a home reached through a link lives where it points", {"/srv/u"}, "/home/u", {{"/home/u", "/srv/u"}},
       {{"/home/u", true}, {"/boot/efi", false}, {"/media/u/MY STICK", false}, {"/home", false}}},
      {"a home the user may not write", {}, "/home/u", {{"/home/u", "/home/u"}},
       {{"/", false}, {"/boot/efi", false}, {"/media/u/MY STICK", false}, {"/home", false}}},
      {"a home that does not exist", {"/home/u"}, "/nonexistent", {},
       {{"/", false}, {"/boot/efi", false}, {"/media/u/MY STICK", false}, {"/home", false}}},
      {"no home", {"/home/u"}, std::nullopt, {}, {{"/", false}, {"/boot/efi", false}, {"/media/u/MY STICK", false}, {"/home", false}}},
      {"a relative home is no home", {"u"}, "u", {{"u", "/home/u"}},
       {{"/", false}, {"/boot/efi", false}, {"/media/u/MY STICK", false}, {"/home", false}}},
  };
  for (const Case& c : cases) {
    // A fresh machine for each case, so can_write, HOME and reals never leak between cases.
    Machine m;
    m.mounts("27 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
             "30 27 8:1 / /boot/efi rw - vfat /dev/sda1 rw\n"
             "40 27 8:17 / /media/u/MY\\040STICK rw - exfat /dev/sdb1 rw\n"
             "41 27 259:0 / /home rw - ext4 /dev/nvme0n1 rw\n");
    m.can_write = c.can_write;
    if (c.home) m.env["HOME"] = *c.home;
    m.reals = c.reals;
    auto t = run_targets(m, std::nullopt);
    ASSERT_EQ(t.size(), 4u) << c.name;
    // The "/home" volume holds the home in every case but the link's, where "/" holds it.
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(t[i].folder, c.expect[i].first) << c.name << " " << t[i].root;
      EXPECT_EQ(t[i].writable, c.expect[i].second) << c.name << " " << t[i].root;
    }
  }

  // An added folder is judged by itself, not by its volume's root.
  Machine m;
  m.can_write = std::set<std::string>{"/media/u/MY STICK/mine"};
  m.place = os::PathPlace{"/media/u/MY STICK/mine", {0, 1}, std::nullopt};
  // "new" does not exist yet; locate answers with the existing folder "mine", and writability is
  // judged there.
  auto mine = run_free_space(m, "/media/u/MY STICK/mine/new", std::nullopt);
  ASSERT_TRUE(mine);
  EXPECT_TRUE(mine->writable) << "a folder still to be made inside one the user may write";
  EXPECT_EQ(mine->folder, "/media/u/MY STICK");
  m.place = os::PathPlace{"/media/u/MY STICK/other", {0, 1}, std::nullopt};
  // A folder outside can_write is not writable, even on a volume another of its folders may write.
  EXPECT_FALSE(run_free_space(m, "/media/u/MY STICK/other", std::nullopt)->writable);
}

// The disks a save keeps off, from the program's own state: the disk analysed, the disk copied
// into the analysed image in this run, the listed disks its mapfile names; the page's avoidDisk
// only adds one. The program's own come first; each once.
TEST(DisksToAvoid, FromWhatTheProgramKnows) {
  Machine m;
  test::TempDir dir;
  // Writes an image and its ".map" file side by side, and lets scan_origin_of read what the
  // mapfile records about its source.
  auto image_with = [&](const std::string& name, const std::string& map) {
    const std::string image = dir / name;
    std::ofstream(image) << "bytes";
    std::ofstream(image + ".map") << map;
    return command::scan_origin_of(image);
  };
  const std::string header = "# Mapfile. Created by Dunmarrow 0.1.1\n";
  const std::string blocks = "0x0 ? 1\n0x0 0x200 +\n";
  // A model and serial together identify the NVMe disk.
  const ScanOrigin wd = image_with("wd.img", header + "# source model: WD Blue SN570 1TB\n# source serial: 21345X801234\n" + blocks);
  const ScanOrigin sandisk = image_with("stick.img", header + "# source serial: 4C530001230512118293\n" + blocks);
  // A recorded size alone is expected to match no disk, even though the loops are 8192 sectors.
  const ScanOrigin loop = image_with("loop.img", header + "# source size: 8192\n" + blocks);
  // This mapfile has no "# source" lines, so nothing is recorded.
  const ScanOrigin none = image_with("ddrescue.img", "# Mapfile. Created by GNU ddrescue version 1.27\n" + blocks);
  // "# source" lines past the mapfile's first 64 KiB are not looked for; one cut there is no line.
  const ScanOrigin late = image_with("late.img", header + std::string(65536 - header.size() - 10, '#') + "\n" +
                                                     "# source serial: 21345X801234\n" + blocks);
  // Worked example for the late image: header plus filler plus newline comes to 65527 bytes, so
  // the serial line starts nine bytes before 64 KiB and is cut by the limit.
  ASSERT_TRUE(wd.image);
  EXPECT_EQ(wd.recorded.serial, "21345X801234");
  // Shared records which image was copied from which disk in this run; it starts empty for the
  // table.
  Shared shared;
  using V = std::vector<std::string>;
  struct Case {
    const char* name;
    ScanOrigin origin;
    std::optional<std::string> page;
    V want;
  } cases[] = {
      {"the disk analysed", ScanOrigin{"/dev/sda1", std::nullopt, {}}, std::nullopt, V{"/dev/sda1"}},
      {"the page's disk after it", ScanOrigin{"/dev/sda", std::nullopt, {}}, "/dev/sdb", V{"/dev/sda", "/dev/sdb"}},
      {"the page's disk the same", ScanOrigin{"/dev/sda", std::nullopt, {}}, "/dev/sda", V{"/dev/sda"}},
      {"model and serial", wd, std::nullopt, V{"/dev/nvme0n1"}},
      {"a USB serial", sandisk, std::nullopt, V{"/dev/sdb"}},
      {"a size names no disk", loop, std::nullopt, V{}},
      {"a size names no disk, the page's still counts", loop, "/dev/loop2", V{"/dev/loop2"}},
      {"no record", none, std::nullopt, V{}},
      {"past the first 64 KiB", late, std::nullopt, V{}},
      {"nothing known", ScanOrigin{}, std::nullopt, V{}},
  };
  // The page's disk is appended only when it is not already in the list.
  for (const Case& c : cases) EXPECT_EQ(command::disks_to_avoid(shared, c.origin, c.page, m), c.want) << c.name;
  // The image copied from a disk in this run: that disk first, then what its mapfile names.
  shared.note_copy(*wd.image, "/dev/loop10");
  shared.note_copy(*none.image, "/dev/sda");
  EXPECT_EQ(command::disks_to_avoid(shared, wd, "/dev/loop10", m), (V{"/dev/loop10", "/dev/nvme0n1"}));
  // The image's mapfile names nothing, so only the disk it was copied from remains.
  EXPECT_EQ(command::disks_to_avoid(shared, none, std::nullopt, m), V{"/dev/sda"});
}

TEST(DestinationCheck, Rules) {
  Machine m;
  m.mounts("27 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
          "40 27 8:17 / /media/u/STICK rw - exfat /dev/sdb1 rw\n"
          "41 27 0:60 / /media/u/FUSE rw - fuseblk /dev/sdb1 rw\n"
          "42 27 0:61 / /media/u/nas rw - nfs4 nas:/x rw\n");
  // Refusals compare equal only with an empty message.
  auto refused = std::unexpected(CommandError{codes::destination_on_source, ""});
  std::optional<std::string> sdb = "/dev/sdb", sda = "/dev/sda";
  EXPECT_TRUE(check_destination(m, "/media/u/STICK/x.img", std::nullopt)) << "no source: no check";
  EXPECT_TRUE(check_destination(m, "", std::nullopt)) << "no source: even an empty destination";
  // With a source, an empty destination is invalid rather than accepted.
  EXPECT_EQ(check_destination(m, "", sdb).error().code, codes::invalid);
  EXPECT_EQ(check_destination(m, "/dev/sdb", sdb), refused);
  // "." and the trailing slash are removed by text, so this names /dev/sdb itself.
  EXPECT_EQ(check_destination(m, "/dev/./sdb/", sdb), refused) << "the same path by text";
  EXPECT_EQ(check_destination(m, "/media/u/STICK/x.img", sdb), refused);
  // ".." is resolved in the text, which lands back on the stick.
  EXPECT_EQ(check_destination(m, "/media/u/STICK/a/../b/x.img", sdb), refused);
  EXPECT_TRUE(check_destination(m, "/home/u/x.img", sdb));
  EXPECT_TRUE(check_destination(m, "/media/u/STICK/x.img", sda));
  // A relative path resolves under /home/u, which is on sda.
  EXPECT_EQ(check_destination(m, "x.img", sda), refused) << "relative to /home/u, on sda";
  // The real place decides too: a link into the FUSE volume, a partition of the source.
  m.place = os::PathPlace{"/media/u/FUSE/x", {0, 60}, std::nullopt};
  // locate puts the real path on device 0:60, the fuseblk mount whose source is /dev/sdb1.
  EXPECT_EQ(check_destination(m, "/home/u/link/x.img", sdb), refused) << "by the FUSE mount's number";
  m.place = os::PathPlace{"/media/u/FUSE/x", {0, 99}, std::nullopt};
  // Device 0:99 matches no mount, so the mount that holds the real path's text decides.
  EXPECT_EQ(check_destination(m, "/home/u/link/x.img", sdb), refused) << "by the mount holding the real path";
  m.place = os::PathPlace{"/dev", {0, 5}, os::DevNum{8, 17}};
  // The path resolves to device node 8:17, sdb1, which is a partition of the source disk.
  EXPECT_EQ(check_destination(m, "/home/u/link-to-partition", sdb), refused) << "a partition of the source disk";
  EXPECT_EQ(check_destination(m, "/home/u/link-to-partition", std::string("/dev/sdb1")), refused);
  m.place = os::PathPlace{"/media/u/nas", {0, 61}, std::nullopt};
  // A network mount is on no disk and is accepted.
  EXPECT_TRUE(check_destination(m, "/home/u/nas-link/x.img", sdb));
  m.place = os::PathPlace{"/media/u/STICK", {8, 17}, std::nullopt};
  // A partition used as the source refuses its own mount.
  EXPECT_EQ(check_destination(m, "/home/u/x", std::string("/dev/sdb1")), refused)
      << "a source that is itself a partition";
  EXPECT_TRUE(check_destination(m, "/home/u/x", std::string("/dev/sda1")));
}

// A destination on an overlay is judged by where the overlay writes: its upper and work
// folders, followed through an overlay stacked on another, found by their real place or,
// where this user may not walk to them, by the mount their path's text names.
TEST(DestinationCheck, OverlayIsJudgedByItsLayers) {
  auto refused = std::unexpected(CommandError{codes::destination_on_source, ""});
  const std::string sdb = "/dev/sdb", nvme = "/dev/nvme0n1";
  struct Case {
    std::string name;
    std::string upper, work;      // the overlay at /mnt/ov (0:70)
    std::set<std::string> hidden;  // layers locate cannot reach
    bool on_sdb;
  } cases[] = {
      {"upper on the stick", "/media/u/STICK/up", "/srv/work", {}, true},
      {"work alone on the stick", "/srv/up", "/media/u/STICK/work", {}, true},
      {"both elsewhere", "/srv/up", "/srv/work", {}, false},
      {"upper reached only by its text", "/media/u/STICK/up", "/srv/work", {"/media/u/STICK/up"}, true},
      {"upper on an overlay over the stick", "/mnt/inner/up", "/srv/work", {}, true},
      {"no upper: a read-only overlay", "", "", {}, false},
  };
  for (const Case& c : cases) {
    Machine m;
    // The lower folder is on the stick in every case, and it never causes a refusal; only the
    // upper and work folders count.
    std::string opts = "rw,lowerdir=/media/u/STICK/lower";
    if (!c.upper.empty()) opts += ",upperdir=" + c.upper + ",workdir=" + c.work;
    m.mounts("27 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
             "40 27 8:17 / /media/u/STICK rw - exfat /dev/sdb1 rw\n"
             "41 27 259:0 / /srv rw - ext4 /dev/nvme0n1 rw\n"
             "60 27 0:80 / /mnt/inner rw - overlay overlay rw,lowerdir=/a,upperdir=/media/u/STICK/i,workdir=/media/u/STICK/iw\n"
             "70 27 0:70 / /mnt/ov rw - overlay overlay " + opts + "\n");
    // The destination resolves to the overlay mount, 0:70.
    m.place = os::PathPlace{"/mnt/ov", {0, 70}, std::nullopt};
    m.places["/media/u/STICK/up"] = os::PathPlace{"/media/u/STICK/up", {8, 17}, std::nullopt};
    m.places["/media/u/STICK/work"] = os::PathPlace{"/media/u/STICK/work", {8, 17}, std::nullopt};
    m.places["/media/u/STICK/i"] = os::PathPlace{"/media/u/STICK/i", {8, 17}, std::nullopt};
    m.places["/media/u/STICK/iw"] = os::PathPlace{"/media/u/STICK/iw", {8, 17}, std::nullopt};
    m.places["/srv/up"] = os::PathPlace{"/srv/up", {259, 0}, std::nullopt};
    m.places["/srv/work"] = os::PathPlace{"/srv/work", {259, 0}, std::nullopt};
    m.places["/mnt/inner/up"] = os::PathPlace{"/mnt/inner/up", {0, 80}, std::nullopt};
    // For a hidden layer, locate fails with EACCES, and the mount named by the layer's text
    // (/media/u/STICK) decides.
    m.hidden = c.hidden;
    auto got = check_destination(m, "/mnt/ov/x.img", sdb);
    if (c.on_sdb) EXPECT_EQ(got, refused) << c.name;
    else EXPECT_TRUE(got) << c.name;
    // The same rule for the folder once it is open, judged by its handle.
    auto opened = check_opened_destination(m, os::PathPlace{"/mnt/ov", {0, 70}, std::nullopt}, sdb);
    EXPECT_EQ(opened.has_value(), !c.on_sdb) << c.name;
    // The root volume holds /mnt by its text: a source it is not on never refuses.
    EXPECT_EQ(check_destination(m, "/mnt/ov/x.img", nvme).has_value(), c.upper.find("/srv") == std::string::npos &&
                                                                           c.work.find("/srv") == std::string::npos)
        << c.name;
  }
}

}  // namespace
}  // namespace dm
