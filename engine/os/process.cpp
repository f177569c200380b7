#include "process.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace dm::os {
namespace {

std::vector<char*> c_strings(const std::vector<std::string>& v) {
  std::vector<char*> out;
  out.reserve(v.size() + 1);
  for (const std::string& s : v) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

}  // namespace

IoStatus start_program(const std::string& program, const std::vector<std::string>& args, const ProgramStart& how) {
  std::vector<std::string> argv_text;
  argv_text.reserve(args.size() + 1);
  argv_text.push_back(program);
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv = c_strings(argv_text);
  std::vector<char*> envp;
  if (how.environment != nullptr) envp = c_strings(*how.environment);

  // The child must not inherit a signal mask that blocks what it relies on, nor our handlers.
  posix_spawnattr_t attr;
  if (int err = posix_spawnattr_init(&attr); err != 0) return os_fail(err);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = 0;
  // glibc reports a failed exec (ENOENT, EACCES) as the result of posix_spawnp itself.
  int err = posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv.data(),
                         how.environment != nullptr ? envp.data() : environ);
  posix_spawnattr_destroy(&attr);
  if (err != 0) return os_fail(err);
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return {};
}

}  // namespace dm::os
