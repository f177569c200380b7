#include "helper_confinement.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/fs.h>
#include <linux/landlock.h>
#include <linux/nvme_ioctl.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <scsi/sg.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace dm::os {
namespace {

#if defined(__x86_64__)
constexpr uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
#error "the disk helper's system call filter knows x86-64 and AArch64 only"
#endif

constexpr int kKeptCaps[] = {CAP_SYS_RAWIO, CAP_SYS_ADMIN};

// What the helper does between requests and inside them, and what its runtime does for it:
// glibc's threads and allocator, the C++ runtime, and in the sanitised build the sanitisers'
// own bookkeeping (they map shadow memory, give each thread a signal stack and read
// /proc/self/maps when they report). Every call not named here, and the named ones with
// arguments outside what is checked below, is refused.
constexpr long kPlainCalls[] = {
    SYS_read, SYS_pread64, SYS_write, SYS_writev, SYS_close, SYS_fstat, SYS_newfstatat, SYS_statx, SYS_lseek,
    SYS_getdents64, SYS_readlinkat, SYS_munmap, SYS_madvise, SYS_mremap, SYS_brk, SYS_futex,
    SYS_set_robust_list, SYS_rseq, SYS_exit, SYS_exit_group, SYS_rt_sigprocmask, SYS_rt_sigaction, SYS_rt_sigreturn,
    SYS_sigaltstack, SYS_getpid, SYS_gettid, SYS_clock_gettime, SYS_clock_nanosleep, SYS_nanosleep, SYS_sched_yield,
    SYS_sched_getaffinity, SYS_getrandom, SYS_recvmsg, SYS_sendmsg, SYS_shutdown, SYS_ppoll,
    // The sanitisers check whether memory can be read by writing it into a pipe of their own.
    SYS_pipe2,
#ifdef SYS_poll
    SYS_poll,
#endif
#ifdef SYS_readlink
    SYS_readlink,
#endif
};

// The only requests the helper sends to a device: the pass-through queries, the size and
// sector size of a disk, and the terminal check of the standard streams.
constexpr uint32_t kIoctls[] = {SG_IO, NVME_IOCTL_ADMIN_CMD, BLKGETSIZE64, BLKSSZGET, TCGETS};

// What the helper and its runtime ask of a descriptor. Left out on purpose: F_SETOWN, F_SETSIG
// and F_SETFL (O_ASYNC), with which a descriptor's events would signal any process, and the
// leases and locks (F_SETLEASE, F_SETLK), which reach files other processes hold.
constexpr uint32_t kFcntls[] = {F_GETFD, F_SETFD, F_GETFL, F_DUPFD, F_DUPFD_CLOEXEC};

// Nothing is ever opened for writing, made, or truncated. O_TMPFILE's own bit: glibc's
// O_TMPFILE also holds O_DIRECTORY, which every folder listing sets.
constexpr uint32_t kTmpFileBit = 020000000;
static_assert((O_TMPFILE & ~O_DIRECTORY) == kTmpFileBit);
constexpr uint32_t kWriteOpenFlags = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND | kTmpFileBit;

constexpr uint32_t kArgLow(int n) {
  // The low half of a 64-bit argument; the kernel takes every argument checked here as 32 bits.
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  return static_cast<uint32_t>(offsetof(seccomp_data, args) + 8 * n);
#else
  return static_cast<uint32_t>(offsetof(seccomp_data, args) + 8 * n + 4);
#endif
}

class Program {
 public:
  void load(uint32_t offset) { code_.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offset)); }
  void ret(uint32_t action) { code_.push_back(BPF_STMT(BPF_RET | BPF_K, action)); }
  void jump(uint16_t op, uint32_t k, uint8_t if_true, uint8_t if_false) {
    code_.push_back(BPF_JUMP(BPF_JMP | op | BPF_K, k, if_true, if_false));
  }
  void load_call() { load(offsetof(seccomp_data, nr)); }
  // The call nr is allowed outright.
  void allow(long nr) {
    jump(BPF_JEQ, static_cast<uint32_t>(nr), 0, 1);
    ret(SECCOMP_RET_ALLOW);
  }
  // The call nr is allowed when the low half of argument `arg` has none of `bits` set (or, with
  // `need_set`, has one of them); otherwise it is refused. Other calls go on to the next test
  // with their number still loaded.
  void allow_if_bits(long nr, int arg, uint32_t bits, bool need_set) {
    jump(BPF_JEQ, static_cast<uint32_t>(nr), 0, 4);
    load(kArgLow(arg));
    jump(BPF_JSET, bits, need_set ? 0 : 1, need_set ? 1 : 0);
    ret(SECCOMP_RET_ALLOW);
    ret(SECCOMP_RET_TRAP);
  }
  // The call nr is allowed when the low half of argument `arg` is one of `values`.
  template <size_t N>
  void allow_if_one_of(long nr, int arg, const uint32_t (&values)[N]) {
    static_assert(N < 250);
    jump(BPF_JEQ, static_cast<uint32_t>(nr), 0, static_cast<uint8_t>(N + 3));
    load(kArgLow(arg));
    for (size_t i = 0; i < N; ++i) jump(BPF_JEQ, values[i], static_cast<uint8_t>(N - i), 0);
    ret(SECCOMP_RET_TRAP);
    ret(SECCOMP_RET_ALLOW);
  }
  const std::vector<sock_filter>& code() const { return code_; }

 private:
  std::vector<sock_filter> code_;
};

std::vector<sock_filter> helper_filter(pid_t self) {
  Program p;
  // Another architecture's calls (x32, or i386 through int 0x80) number differently.
  p.load(offsetof(seccomp_data, arch));
  p.jump(BPF_JEQ, kArch, 1, 0);
  p.ret(SECCOMP_RET_KILL_PROCESS);
  p.load_call();
#if defined(__x86_64__)
  p.jump(BPF_JGE, 0x40000000U, 0, 1);  // __X32_SYSCALL_BIT
  p.ret(SECCOMP_RET_KILL_PROCESS);
#endif
  for (long nr : kPlainCalls) p.allow(nr);
  p.allow_if_bits(SYS_openat, 2, kWriteOpenFlags, false);
  p.allow_if_one_of(SYS_ioctl, 1, kIoctls);
  p.allow_if_one_of(SYS_fcntl, 1, kFcntls);
  // New threads for requests, never a new process.
  p.allow_if_bits(SYS_clone, 0, CLONE_THREAD, true);
  // clone3's flags lie in memory the filter cannot read: glibc then falls back to clone.
  p.jump(BPF_JEQ, SYS_clone3, 0, 1);
  p.ret(SECCOMP_RET_ERRNO | ENOSYS);
  // Memory, but no new code.
  p.allow_if_bits(SYS_mmap, 2, PROT_EXEC, false);
  p.allow_if_bits(SYS_mprotect, 2, PROT_EXEC, false);
  // Signals to itself alone (abort), not to root's other processes.
  const uint32_t pid[] = {static_cast<uint32_t>(self)};
  p.allow_if_one_of(SYS_tgkill, 0, pid);
  p.ret(SECCOMP_RET_TRAP);
  return p.code();
}

// The places the helper reads: the disk nodes and the pass-through devices (/dev, where a disk
// plugged in later appears too), the disks' descriptions (/sys, udev's records) and its own
// process files (mounts, threads; the sanitisers' memory map). Landlock names folders, not kinds
// of file, so every node of /dev stays readable; everything else, /etc and other processes' files
// first, is not.
std::vector<std::string> read_places(pid_t self) {
  return {"/dev", "/sys", "/run/udev/data", "/proc/" + std::to_string(self)};
}

// The file-system rights of the first Landlock version, all of them handled: a right no rule
// grants is refused everywhere. Later versions' rights (renames across folders, truncation,
// device ioctls) stay with the system call filter, which allows none of those calls but the
// disk ioctls.
constexpr uint64_t kLandlockHandled =
    LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_READ_FILE |
    LANDLOCK_ACCESS_FS_READ_DIR | LANDLOCK_ACCESS_FS_REMOVE_DIR | LANDLOCK_ACCESS_FS_REMOVE_FILE |
    LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
    LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK |
    LANDLOCK_ACCESS_FS_MAKE_SYM;

enum class Landlocked : uint8_t { Yes, NotInKernel };

// Limits the opens of this thread and of the threads it starts to read_places(). A kernel
// without Landlock (not built in: ENOSYS; not enabled at boot: EOPNOTSUPP; a container's own
// filter refusing the call) is told to the caller, which goes on with the system call filter
// alone. Once the kernel has said it has Landlock, any failure is an error.
IoResult<Landlocked> limit_opens(pid_t self) {
  const long version = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  if (version < 1) return Landlocked::NotInKernel;
  landlock_ruleset_attr attr{};
  attr.handled_access_fs = kLandlockHandled;
  const int ruleset = static_cast<int>(::syscall(SYS_landlock_create_ruleset, &attr, sizeof attr, 0));
  if (ruleset < 0) return os_fail(errno);
  auto fail = [ruleset](int err) {
    ::close(ruleset);
    return os_fail(err);
  };
  for (const std::string& place : read_places(self)) {
    const int fd = ::open(place.c_str(), O_PATH | O_CLOEXEC | O_DIRECTORY);
    // A place this machine lacks (no udev) is simply not granted.
    if (fd < 0) continue;
    landlock_path_beneath_attr rule{};
    rule.allowed_access = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;
    rule.parent_fd = fd;
    const long added = ::syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0);
    const int err = errno;
    ::close(fd);
    if (added != 0) return fail(err);
  }
  if (::syscall(SYS_landlock_restrict_self, ruleset, 0) != 0) return fail(errno);
  ::close(ruleset);
  return Landlocked::Yes;
}

// Says which call was refused, with async-signal-safe calls only, and ends the helper: a helper
// that goes on after a refused call would fail in ways nobody could trace back to the filter.
void on_refused_call(int, siginfo_t* info, void*) {
  char text[96] = "dunmarrow-disk-helper: its filter refused system call ";
  size_t n = sizeof("dunmarrow-disk-helper: its filter refused system call ") - 1;
  unsigned value = static_cast<unsigned>(info->si_syscall);
  char digits[12];
  size_t d = 0;
  do {
    digits[d++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (d > 0) text[n++] = digits[--d];
  text[n++] = '\n';
  (void)!::write(2, text, n);
  ::_exit(kRefusedCallExit);
}

bool capability_in(uint64_t set, int cap) { return (set >> cap) & 1U; }

// Capability sets are each thread's own: a thread started before would keep root's whole set.
bool has_one_thread() {
  DIR* tasks = ::opendir("/proc/self/task");
  if (tasks == nullptr) return false;
  int count = 0;
  while (const dirent* e = ::readdir(tasks))
    if (e->d_name[0] != '.') ++count;
  ::closedir(tasks);
  return count == 1;
}

IoStatus keep_capabilities(uint64_t wanted) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (::syscall(SYS_capget, &header, data) != 0) return os_fail(errno);
  const uint64_t permitted = data[0].permitted | (static_cast<uint64_t>(data[1].permitted) << 32);
  const uint64_t effective = data[0].effective | (static_cast<uint64_t>(data[1].effective) << 32);
  // The bounding set limits what any program it could start would get; dropping from it takes
  // CAP_SETPCAP, which only a root helper has.
  if (capability_in(effective, CAP_SETPCAP)) {
    for (int cap = 0; ::prctl(PR_CAPBSET_READ, cap, 0, 0, 0) >= 0; ++cap) {
      if (capability_in(wanted, cap)) continue;
      if (::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0) return os_fail(errno);
    }
  }
  if (::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) != 0 && errno != EINVAL) return os_fail(errno);
  const uint64_t keep = wanted & permitted;
  __user_cap_data_struct kept[2]{};
  kept[0].effective = kept[0].permitted = static_cast<uint32_t>(keep);
  kept[1].effective = kept[1].permitted = static_cast<uint32_t>(keep >> 32);
  if (::syscall(SYS_capset, &header, kept) != 0) return os_fail(errno);
  return {};
}

}  // namespace

uint64_t helper_capabilities() {
  uint64_t bits = 0;
  for (int cap : kKeptCaps) bits |= uint64_t{1} << cap;
  return bits;
}

IoStatus confine_disk_helper() {
  if (!has_one_thread()) return io_fail(IoKind::Other, "the helper already runs more than one thread");
  if (auto s = keep_capabilities(helper_capabilities()); !s) return s;
  // Stay out of core files and out of reach of ptrace by anyone but a tracer with every right:
  // the helper holds disks open and the rights to query them.
  if (::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) return os_fail(errno);
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return os_fail(errno);
  auto landlocked = limit_opens(::getpid());
  if (!landlocked) return std::unexpected(landlocked.error());
  if (*landlocked == Landlocked::NotInKernel)
    std::fputs("dunmarrow-disk-helper: this kernel has no Landlock: opens are limited by the system call filter "
               "alone (nothing for writing), not by place\n",
               stderr);

  struct sigaction refused {};
  refused.sa_sigaction = on_refused_call;
  refused.sa_flags = SA_SIGINFO;
  sigemptyset(&refused.sa_mask);
  if (::sigaction(SIGSYS, &refused, nullptr) != 0) return os_fail(errno);
  sigset_t sys;
  sigemptyset(&sys);
  sigaddset(&sys, SIGSYS);
  if (::pthread_sigmask(SIG_UNBLOCK, &sys, nullptr) != 0) return os_fail(EINVAL);

  const std::vector<sock_filter> code = helper_filter(::getpid());
  sock_fprog program{static_cast<unsigned short>(code.size()), const_cast<sock_filter*>(code.data())};
  if (::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &program) != 0)
    return os_fail(errno);
  return {};
}

}  // namespace dm::os
