/*
 * Chooses the cache base from XDG_CACHE_HOME or HOME, then makes or checks the program's own
 * folder inside it through open directory handles. make_own_folder returns 0 or an errno.
 * use_own_cache_folder turns any nonzero errno into a fresh temporary folder with a warning, then
 * points XDG_CACHE_HOME at whichever folder it settled on.
 */
#include "app/window/cache_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <glib.h>

namespace dm::window {
namespace {

constexpr const char* kOwnName = "dunmarrow";

// A variable that is unset or relative counts as absent.
bool absolute(const char* path) { return path != nullptr && path[0] == '/'; }

// The folder `kOwnName` in `base`, made or checked from an open handle of `base`, so that no
// link at its name is ever followed. Errors are an errno.
int make_own_folder(const std::string& base) {
  int dir = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Only a missing base is made; any other failure to open it is returned below.
  if (dir < 0 && errno == ENOENT) {
    // EEXIST covers another process making the folder between the open and the mkdir.
    if (::mkdir(base.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    dir = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  if (dir < 0) return errno;
  int err = 0;
  if (::mkdirat(dir, kOwnName, 0700) != 0 && errno != EEXIST) err = errno;
  int own = err == 0 ? ::openat(dir, kOwnName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1;
  // O_NOFOLLOW fails with ELOOP when a link stands at the name, and it is reported as ENOTDIR.
  if (err == 0 && own < 0) err = errno == ELOOP ? ENOTDIR : errno;
  ::close(dir);
  if (err != 0) return err;
  struct stat st {};
  if (::fstat(own, &st) != 0)
    err = errno;
  else if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
    err = EPERM;
  else if ((st.st_mode & 077) != 0 && ::fchmod(own, 0700) != 0)
    err = errno;
  ::close(own);
  return err;
}

}  // namespace

std::optional<std::string> use_own_cache_folder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  std::string base;
  if (absolute(cache))
    base = cache;
  else if (absolute(home))
    base = std::string(home) + "/.cache";
  std::string folder;
  // No usable base is handled like a failed check and goes to the temporary folder.
  int err = base.empty() ? ENOENT : make_own_folder(base);
  if (err == 0) {
    folder = base + "/" + kOwnName;
  } else {
    gchar* made = g_dir_make_tmp("dunmarrow-cache-XXXXXX", nullptr);
    if (made == nullptr) return std::nullopt;
    folder = made;
    g_free(made);
    if (base.empty())
      std::fprintf(stderr, "warning: HOME is not an absolute path: using %s as the cache folder for this run\n",
                   folder.c_str());
    else
      std::fprintf(stderr, "warning: %s/%s is not a cache folder of this user's (%s): using %s for this run\n",
                   base.c_str(), kOwnName, std::strerror(err), folder.c_str());
  }
  if (::setenv("XDG_CACHE_HOME", folder.c_str(), 1) != 0) return std::nullopt;
  return folder;
}

}  // namespace dm::window
