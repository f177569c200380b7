#include "process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <thread>

#include "desktop_user.hpp"

extern char** environ;

namespace dm::os {

int init_clean_spawnattr(posix_spawnattr_t& attr) {
  if (int err = posix_spawnattr_init(&attr); err != 0) return err;
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  return 0;
}

namespace {

std::vector<char*> c_strings(const std::vector<std::string>& v) {
  std::vector<char*> out;
  out.reserve(v.size() + 1);
  for (const std::string& s : v) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

IoResult<pid_t> spawn_here(const std::string& program, char* const* argv, char* const* envp) {
  posix_spawnattr_t attr;
  if (int err = init_clean_spawnattr(attr); err != 0) return os_fail(err);
  pid_t pid = 0;
  // glibc reports a failed exec (ENOENT, EACCES) as the result of posix_spawnp itself.
  int err = posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv, envp);
  posix_spawnattr_destroy(&attr);
  if (err != 0) return os_fail(err);
  return pid;
}

// The places execvp would try, as the user's PATH names them. Made before the fork: the child
// may only make system calls.
std::vector<std::string> exec_candidates(const std::string& program, const std::vector<std::string>* environment) {
  if (program.find('/') != std::string::npos) return {program};
  std::string path = "/usr/local/bin:/usr/bin:/bin";
  if (environment != nullptr) {
    for (const std::string& entry : *environment) {
      if (entry.starts_with("PATH=")) path = entry.substr(5);
    }
  }
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::string dir = path.substr(start, end - start);
    if (dir.starts_with("/")) out.push_back(dir + "/" + program);  // never a folder relative to ours
    start = end + 1;
  }
  return out;
}

// fork, become the user, exec. Between the fork and the exec the child makes only system calls
// (the parent has threads; their locks may be held forever in the child). A failed exec is
// reported back through a pipe that closes by itself on a successful one.
IoResult<pid_t> spawn_as_user(const std::string& program, char* const* argv, char* const* envp,
                              const ProgramStart& how) {
  if (program.empty()) return os_fail(ENOENT);
  const std::vector<std::string> candidates = exec_candidates(program, how.environment);
  if (candidates.empty()) return os_fail(ENOENT);
  std::vector<const char*> paths;
  for (const std::string& c : candidates) paths.push_back(c.c_str());
  const DesktopUser& user = *how.user;

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return os_fail(errno);
  // No handler of ours may run in the child before it has put them all back to the default.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  const pid_t pid = ::fork();
  if (pid == 0) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int s = 1; s < NSIG; ++s) ::sigaction(s, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    int err = become_desktop_user(user);
    if (err == 0) {
      // Nothing this process holds open (a disk, the display's socket) reaches the user's program.
      if (::close_range(3, UINT_MAX, CLOSE_RANGE_CLOEXEC) != 0) {
        for (int fd = 3; fd < 65536; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);  // a kernel before 5.11
      }
      err = ENOENT;
      for (const char* path : paths) {
        ::execve(path, argv, envp);
        if (errno == EACCES) {
          err = EACCES;
        } else if (errno != ENOENT && errno != ENOTDIR) {
          err = errno;
          break;
        }
      }
    }
    while (::write(report[1], &err, sizeof err) < 0 && errno == EINTR) {
    }
    ::_exit(127);
  }
  const int fork_errno = errno;
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  ::close(report[1]);
  if (pid < 0) {
    ::close(report[0]);
    return os_fail(fork_errno);
  }
  int child_err = 0;
  ssize_t got;
  while ((got = ::read(report[0], &child_err, sizeof child_err)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  if (got == static_cast<ssize_t>(sizeof child_err)) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return os_fail(child_err != 0 ? child_err : EIO);
  }
  return pid;
}

IoResult<pid_t> spawn(const std::string& program, const std::vector<std::string>& args, const ProgramStart& how) {
  std::vector<std::string> argv_text;
  argv_text.reserve(args.size() + 1);
  argv_text.push_back(program);
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv = c_strings(argv_text);
  std::vector<char*> envp;
  if (how.environment != nullptr) envp = c_strings(*how.environment);
  char* const* env = how.environment != nullptr ? envp.data() : environ;
  if (how.user != nullptr) return spawn_as_user(program, argv.data(), env, how);
  return spawn_here(program, argv.data(), env);
}

void reap_later(pid_t pid) {
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

}  // namespace

IoStatus start_program(const std::string& program, const std::vector<std::string>& args, const ProgramStart& how) {
  auto pid = spawn(program, args, how);
  if (!pid) return std::unexpected(pid.error());
  reap_later(*pid);
  return {};
}

IoResult<int> run_program(const std::string& program, const std::vector<std::string>& args, const ProgramStart& how,
                          std::chrono::milliseconds timeout) {
  auto pid = spawn(program, args, how);
  if (!pid) return std::unexpected(pid.error());
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(*pid, &status, WNOHANG);
    if (done == *pid) return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    if (done < 0 && errno != EINTR) return os_fail(errno);
    if (std::chrono::steady_clock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Not yet reaped, so the number is still this child's.
  ::kill(*pid, SIGKILL);
  reap_later(*pid);
  return io_fail(IoKind::Other, program + " did not end within " + std::to_string(timeout.count()) + " ms");
}

}  // namespace dm::os
