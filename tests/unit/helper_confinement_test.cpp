// The disk helper's confinement, applied in a child process (it cannot be undone): what it keeps
// of root, that the calls of its requests still go through, and that the calls a helper taken
// over would want are refused and end it, saying which.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <linux/landlock.h>
#include <linux/nvme_ioctl.h>
#include <scsi/sg.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "engine/os/helper_confinement.hpp"

namespace dm::os {
namespace {

struct Ended {
  int code = -1;       // exit code, or 128 + signal
  std::string stderr;  // what the child wrote on standard error
};

// Runs `body` in a confined child; its return value is the child's exit code.
Ended confined(const std::function<int()>& body) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    ::dup2(pipe_fds[1], 2);
    if (!confine_disk_helper()) ::_exit(100);
    ::_exit(body());
  }
  ::close(pipe_fds[1]);
  Ended out;
  char buf[512];
  ssize_t n;
  while ((n = ::read(pipe_fds[0], buf, sizeof buf)) > 0) out.stderr.append(buf, static_cast<size_t>(n));
  ::close(pipe_fds[0]);
  int status = 0;
  if (::waitpid(child, &status, 0) == child)
    out.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return out;
}

std::map<std::string, std::string> own_status() {
  std::map<std::string, std::string> fields;
  int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  std::string text;
  char buf[4096];
  ssize_t n;
  while (fd >= 0 && (n = ::read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  if (fd >= 0) ::close(fd);
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    const size_t colon = line.find(":\t");
    if (colon != std::string::npos) fields[line.substr(0, colon)] = line.substr(colon + 2);
    at = end + 1;
  }
  return fields;
}

std::string hex16(uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

TEST(HelperConfinement, KeepsOnlyWhatTheDiskQueriesNeed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  // CAP_SYS_RAWIO (17) and CAP_SYS_ADMIN (21).
  EXPECT_EQ(helper_capabilities(), (uint64_t{1} << 17) | (uint64_t{1} << 21));
  const std::string kept = hex16(helper_capabilities());
  // Each mismatch is one bit of the exit code.
  const Ended e = confined([&] {
    auto s = own_status();
    int code = 0;
    if (s["CapEff"] != kept || s["CapPrm"] != kept) code |= 1;
    if (s["CapInh"] != hex16(0) || s["CapAmb"] != hex16(0)) code |= 2;
    if (s["CapBnd"] != kept) code |= 4;
    if (s["NoNewPrivs"] != "1") code |= 8;
    if (s["Seccomp"] != "2") code |= 16;
    // Root without the capabilities to take any back.
    if (s["Uid"] != "0\t0\t0\t0") code |= 32;
    return code;
  });
  EXPECT_EQ(e.code, 0) << "bits: 1 effective/permitted, 2 inheritable/ambient, 4 bounding, 8 no_new_privs, "
                          "16 seccomp, 32 uid; "
                       << e.stderr;
}

TEST(HelperConfinement, WhatARequestDoesStillWorks) {
  // Each step that failed is one bit of the exit code.
  int sockets[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets), 0);
  const Ended e = confined([&] {
    int code = 0;
    // A request's thread.
    bool ran = false;
    try {
      std::thread([&] { ran = true; }).join();
    } catch (...) {
    }
    if (!ran) code |= 1;
    // The disk list's sysfs and a node opened read-only, as the open and health requests do.
    DIR* block = ::opendir("/sys/block");
    if (block == nullptr || ::readdir(block) == nullptr) code |= 2;
    if (block != nullptr) ::closedir(block);
    const int node = ::open("/dev/null", O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
    if (node < 0) code |= 4;
    // The pass-through queries reach the device's driver, which here knows neither.
    sg_io_hdr_t sg{};
    sg.interface_id = 'S';
    if (::ioctl(node, SG_IO, &sg) == 0 || (errno != ENOTTY && errno != EINVAL)) code |= 8;
    nvme_admin_cmd nvme{};
    if (::ioctl(node, NVME_IOCTL_ADMIN_CMD, &nvme) == 0 || (errno != ENOTTY && errno != EINVAL)) code |= 16;
    uint64_t size = 0;
    if (::ioctl(node, BLKGETSIZE64, &size) == 0 || errno != ENOTTY) code |= 32;
    ::close(node);
    // The answer, with a descriptor, goes back over the socket.
    char byte = 'x';
    iovec iov{&byte, 1};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    if (::sendmsg(sockets[1], &msg, MSG_NOSIGNAL) != 1) code |= 64;
    // Memory for the answers.
    void* page = ::mmap(nullptr, 1 << 20, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) code |= 128;
    return code;
  });
  ::close(sockets[0]);
  ::close(sockets[1]);
  EXPECT_EQ(e.code, 0) << "bits: 1 thread, 2 sysfs, 4 open, 8 SG_IO, 16 NVMe, 32 size, 64 send, 128 memory; "
                       << e.stderr;
}

TEST(HelperConfinement, WhatATakenOverHelperWouldWantIsRefused) {
  struct Case {
    const char* name;
    std::function<void()> call;
  };
  const Case cases[] = {
      {"opening a file for writing", [] { ::open("/dev/null", O_WRONLY | O_CLOEXEC); }},
      {"opening a disk for reading and writing", [] { ::open("/dev/null", O_RDWR | O_CLOEXEC); }},
      {"making a file", [] { ::open("/tmp/dm-confined-never", O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600); }},
      {"starting a program", [] {
         char* argv[] = {const_cast<char*>("/bin/true"), nullptr};
         ::execve("/bin/true", argv, nullptr);
       }},
      {"a new process", [] { ::fork(); }},
      {"removing a file", [] { ::unlink("/tmp/dm-confined-never"); }},
      {"mounting", [] { ::mount("none", "/mnt", "tmpfs", 0, nullptr); }},
      {"a network socket", [] { ::socket(AF_INET, SOCK_STREAM, 0); }},
      {"re-reading a disk's partition table", [] {
         const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
         ::ioctl(fd, BLKRRPART, 0);
       }},
      {"new code", [] {
         void* p = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
         ::mprotect(p, 4096, PROT_READ | PROT_EXEC);
       }},
      {"signalling another process", [] { ::kill(1, 0); }},
      {"changing its user", [] { (void)!::setuid(0); }},
      {"tracing", [] { ::syscall(SYS_ptrace, 0, 0, 0, 0); }},
      // With an owner and a signal, a descriptor's events would signal any process.
      {"a descriptor's owner", [] { ::fcntl(0, F_SETOWN, 1); }},
      {"a descriptor's signal", [] { ::fcntl(0, F_SETSIG, SIGKILL); }},
      {"signals on a descriptor's events", [] { ::fcntl(0, F_SETFL, O_ASYNC); }},
      {"a lease on a file", [] {
         const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
         ::fcntl(fd, F_SETLEASE, F_RDLCK);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Ended e = confined([&] {
      c.call();
      return 0;  // the call came back: it was let through
    });
    EXPECT_EQ(e.code, kRefusedCallExit) << e.stderr;
    EXPECT_NE(e.stderr.find("dunmarrow-disk-helper: its filter refused system call "), std::string::npos) << e.stderr;
  }
}

bool kernel_has_landlock() {
  return ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION) >= 1;
}

TEST(HelperConfinement, OpensOnlyDisksAndTheirDescriptions) {
  if (!kernel_has_landlock()) GTEST_SKIP() << "this kernel has no Landlock";
  struct Case {
    const char* path;
    bool readable;
  };
  const Case cases[] = {
      {"/dev/null", true},                // a node of /dev, as the disks are
      {"/sys/block", true},               // the disk list
      {"/proc/self/mountinfo", true},     // where volumes are mounted
      {"/etc/shadow", false},             // any file root can read
      {"/etc/hostname", false},
      {"/proc/1/environ", false},         // another process's files
      {"/tmp", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const Ended e = confined([&] {
      const int fd = ::open(c.path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
      if (fd >= 0) return 1;
      return errno == EACCES ? 2 : 3;
    });
    EXPECT_EQ(e.code, c.readable ? 1 : 2) << "1 opened, 2 refused, 3 another error; " << e.stderr;
  }
}

TEST(HelperConfinement, RefusedOnceAnotherThreadRuns) {
  // That thread would keep every capability root has: the helper must not go on.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int hold[2];
    if (::pipe(hold) != 0) ::_exit(2);
    std::thread waiting([&] {
      char byte;
      (void)!::read(hold[0], &byte, 1);
    });
    const bool confined = static_cast<bool>(confine_disk_helper());
    (void)!::write(hold[1], "x", 1);
    waiting.join();
    ::_exit(confined ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: confined with two threads";
}

}  // namespace
}  // namespace dm::os
