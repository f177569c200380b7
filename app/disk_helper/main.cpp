// dunmarrow-disk-helper: the only part of Dunmarrow that runs with the rights to read whole
// disks. The program starts it (through pkexec, or directly when it is root already) with one
// end of a socket pair as its standard input, asks it to open disks and read their health
// records, and closes the socket when it ends; the helper then ends too.
//
// It reads no argument and no environment variable, runs no other program and keeps nothing
// between requests; it never opens anything for writing. Before it reads its first request it
// gives up every right it does not need (engine/os/helper_confinement).
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "engine/helper/helper_server.hpp"
#include "engine/os/disk_node.hpp"
#include "engine/os/helper_confinement.hpp"

int main() {
  // Whatever the caller left set must not change what is opened: nothing below reads the
  // environment, and nothing started later can inherit it.
  ::clearenv();
  if (::chdir("/") != 0) return 1;
  // Stay out of core files: a dump could hold a disk's bytes.
  struct rlimit none {};
  ::setrlimit(RLIMIT_CORE, &none);
  // Descriptors 0 (the socket) and 2 (errors, for whoever reads them); the rest is not ours.
  ::close_range(3, ~0U, 0);
  if (!dm::os::MessageSocket::is_seqpacket(0)) {
    std::fputs("dunmarrow-disk-helper: standard input must be the program's socket\n", stderr);
    return 2;
  }
  const bool root = ::geteuid() == 0;
  // Still one thread: the capability sets are each thread's own.
  if (auto confined = dm::os::confine_disk_helper(); !confined) {
    std::fprintf(stderr, "dunmarrow-disk-helper: could not give up the rights it does not need: %s\n",
                 confined.error().text().c_str());
    return 3;
  }
  dm::os::MessageSocket socket{dm::os::File(0)};
  static const dm::os::DiskHost host;
  dm::helper::ServerEnv env;
  env.host = []() -> const dm::os::DiskHost& { return host; };
  env.open_node = dm::os::open_disk_node;
  env.can_open_disks = root;
  const int code = dm::helper::serve(socket, env);
  // Request threads may still be inside a disk's driver; the process ends without them.
  std::fflush(nullptr);
  std::_Exit(code);
}
