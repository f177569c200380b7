/*
 * Starts the disk helper as a child process over a fresh socket pair, and later collects its exit
 * code. start_helper_process keeps one end of the pair in the returned HelperProcess and gives the
 * child the other end as its standard input. The child's standard output goes to /dev/null, and
 * every descriptor from 3 up is closed in it. wait_for_exit then reaps the pid that
 * start_helper_process returned.
 */
#include "helper_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "process.hpp"

extern char** environ;

namespace dm::os {

bool process_is_root() { return ::geteuid() == 0; }

std::optional<std::string> own_program_folder() {
  std::vector<char> buf(PATH_MAX + 1);
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  // A result that fills buf.size() - 1 bytes may have been cut short, so it is refused rather than
  // trusted.
  if (n <= 0 || static_cast<size_t>(n) >= buf.size() - 1) return std::nullopt;
  std::string path(buf.data(), static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  // An executable directly under the root, such as /helper, gives "/" rather than an empty folder.
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

IoResult<HelperProcess> start_helper_process(const std::string& helper, const std::string& launcher) {
  auto ends = MessageSocket::pair();
  if (!ends) return std::unexpected(ends.error());
  auto& [ours, theirs] = *ends;

  posix_spawn_file_actions_t actions;
  if (int err = posix_spawn_file_actions_init(&actions); err != 0) return os_fail(err);
  posix_spawn_file_actions_adddup2(&actions, theirs.fd(), 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // Nothing else we hold open (a disk, the display's socket) reaches the helper or the launcher.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attr;
  if (int err = init_clean_spawnattr(attr); err != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return os_fail(err);
  }

  pid_t pid = -1;
  int err;
  if (launcher.empty()) {
    char* argv[] = {const_cast<char*>(helper.c_str()), nullptr};
    char* envp[] = {nullptr};
    err = posix_spawn(&pid, helper.c_str(), &actions, &attr, argv, envp);
  } else {
    char* argv[] = {const_cast<char*>(launcher.c_str()), const_cast<char*>(helper.c_str()), nullptr};
    err = posix_spawnp(&pid, launcher.c_str(), &actions, &attr, argv, environ);
  }
  // Both objects are destroyed after posix_spawn whether it succeeded or failed, so neither leaks
  // on an error.
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return os_fail(err);
  return HelperProcess{pid, std::move(ours)};
}

int wait_for_exit(pid_t pid) {
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A helper ended by SIGKILL (9), for example, gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace dm::os
