// A destination that refuses names, as a FAT driver without a character set for them does: a
// FUSE file system passing everything through to a backing folder, but answering EPERM to
// every new name holding a byte above 0x7F (mkdir, create, rename, link).
//
// With --fold it refuses nothing and instead holds "e" and "E" followed by a combining acute
// accent as the one letter "é" / "É", as a file system that normalises names does: two names
// the save tells apart are one name there.
//
//   dm-refusing-fs BACKING MOUNTPOINT [--fold] [fuse options]
#define _GNU_SOURCE
// Selects the libfuse 3 interface, in which getattr, chmod, truncate and utimens take a
// fuse_file_info and rename takes flags, as the handlers below expect.
#define FUSE_USE_VERSION 31

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <unistd.h>

// Descriptor of the BACKING folder, opened once in main; every path handler resolves names
// relative to it with the *at calls.
static int backing = -1;
// Set only by --fold; it turns the refusal off and the name folding on.
static int folding = 0;

// The path below the backing folder ("." for the root), folded into `buf` when --fold is on.
static const char *rel_in(const char *path, char *buf, size_t size) {
  while (*path == '/') ++path;
  // The root of the mount ("/" or "") is the backing folder itself.
  if (!*path) return ".";
  // Without folding the result points into path itself and buf is left untouched.
  if (!folding) return path;
  size_t n = 0;
  // Copying stops once fewer than four bytes are free, which keeps room for a two-byte letter and
  // the terminator; a longer path is cut off at that point.
  for (const char *c = path; *c && n + 3 < size;) {
    // Example: "dir/e\xCC\x81t" becomes "dir/\xC3\xA9t", with three bytes read and two written; an
    // accent that follows any other letter is copied unchanged.
    if ((c[0] == 'e' || c[0] == 'E') && (unsigned char)c[1] == 0xCC && (unsigned char)c[2] == 0x81) {
      buf[n++] = (char)0xC3;
      buf[n++] = (char)(c[0] == 'e' ? 0xA9 : 0x89);
      c += 3;
    } else {
      buf[n++] = *c++;
    }
  }
  buf[n] = 0;
  return buf;
}

// There are two buffers so that rename and link can hold both converted paths at once. They are
// thread-local, so calls on different threads do not overwrite each other's paths.
static __thread char rel_buf[2][PATH_MAX * 2];
#define rel(path) rel_in((path), rel_buf[0], sizeof rel_buf[0])
#define rel2(path) rel_in((path), rel_buf[1], sizeof rel_buf[1])

// Only the last component is checked, so "/é/a.txt" passes and only new names holding the byte are
// refused; with --fold nothing is refused.
static int refused(const char *path) {
  if (folding) return 0;
  const char *last = strrchr(path, '/');
  for (const unsigned char *c = (const unsigned char *)(last ? last + 1 : path); *c; ++c)
    if (*c > 0x7F) return 1;
  return 0;
}

// Turns the -1 of a failed system call into -errno, as FUSE expects, and passes any other result,
// such as a byte count, through unchanged.
static int fail(int r) { return r < 0 ? -errno : r; }

static void *rf_init(struct fuse_conn_info *conn, struct fuse_config *cfg) {
  (void)conn;
  // The kernel reports the backing files' inode numbers and caches no names, attributes or absent
  // names, so every lookup reaches these handlers again.
  cfg->use_ino = 1;
  cfg->entry_timeout = cfg->attr_timeout = cfg->negative_timeout = 0;
  return NULL;
}

static int rf_getattr(const char *path, struct stat *st, struct fuse_file_info *fi) {
  if (fi) return fail(fstat((int)fi->fh, st));
  // AT_SYMLINK_NOFOLLOW describes a symbolic link itself, not its target.
  return fail(fstatat(backing, rel(path), st, AT_SYMLINK_NOFOLLOW));
}

static int rf_readdir(const char *path, void *buf, fuse_fill_dir_t fill, off_t off, struct fuse_file_info *fi,
                      enum fuse_readdir_flags flags) {
  (void)off, (void)fi, (void)flags;
  int fd = openat(backing, rel(path), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return -errno;
  // fdopendir takes over fd and closedir later closes it; only when fdopendir fails must the
  // descriptor be closed here.
  DIR *d = fdopendir(fd);
  if (!d) {
    close(fd);
    return -errno;
  }
  // Every entry goes out in one pass, with no attributes and offset 0, so off is not used; under
  // --fold the names show as they are stored, already folded.
  for (struct dirent *e; (e = readdir(d));) fill(buf, e->d_name, NULL, 0, 0);
  closedir(d);
  return 0;
}

static int rf_mkdir(const char *path, mode_t mode) {
  // The refusal comes before the backing folder is touched, so nothing is created.
  if (refused(path)) return -EPERM;
  return fail(mkdirat(backing, rel(path), mode));
}

static int rf_create(const char *path, mode_t mode, struct fuse_file_info *fi) {
  if (refused(path)) return -EPERM;
  // The caller's flags and mode pass straight through. The descriptor kept in fh serves read,
  // write, fsync, truncate, utimens and chmod until release closes it.
  int fd = openat(backing, rel(path), fi->flags, mode);
  if (fd < 0) return -errno;
  fi->fh = (uint64_t)fd;
  return 0;
}

static int rf_open(const char *path, struct fuse_file_info *fi) {
  // Opening an existing name is never refused, whatever bytes it holds.
  int fd = openat(backing, rel(path), fi->flags);
  if (fd < 0) return -errno;
  fi->fh = (uint64_t)fd;
  return 0;
}

static int rf_read(const char *path, char *buf, size_t n, off_t at, struct fuse_file_info *fi) {
  (void)path;
  return fail((int)pread((int)fi->fh, buf, n, at));
}

static int rf_write(const char *path, const char *buf, size_t n, off_t at, struct fuse_file_info *fi) {
  (void)path;
  return fail((int)pwrite((int)fi->fh, buf, n, at));
}

static int rf_release(const char *path, struct fuse_file_info *fi) {
  (void)path;
  close((int)fi->fh);
  return 0;
}

static int rf_fsync(const char *path, int datasync, struct fuse_file_info *fi) {
  (void)path;
  if (!fi) return 0;
  return fail(datasync ? fdatasync((int)fi->fh) : fsync((int)fi->fh));
}

// Removal is never refused, so names that already exist can always be deleted.
static int rf_unlink(const char *path) { return fail(unlinkat(backing, rel(path), 0)); }
static int rf_rmdir(const char *path) { return fail(unlinkat(backing, rel(path), AT_REMOVEDIR)); }

static int rf_rename(const char *from, const char *to, unsigned int flags) {
  // Only the new name is checked, so a file whose name holds such bytes can still be renamed to a
  // plain one.
  if (refused(to)) return -EPERM;
  return fail(renameat2(backing, rel(from), backing, rel2(to), flags));
}

static int rf_link(const char *from, const char *to) {
  if (refused(to)) return -EPERM;
  return fail(linkat(backing, rel(from), backing, rel2(to), 0));
}

static int rf_utimens(const char *path, const struct timespec tv[2], struct fuse_file_info *fi) {
  if (fi) return fail(futimens((int)fi->fh, tv));
  return fail(utimensat(backing, rel(path), tv, AT_SYMLINK_NOFOLLOW));
}

static int rf_truncate(const char *path, off_t len, struct fuse_file_info *fi) {
  if (fi) return fail(ftruncate((int)fi->fh, len));
  // Without an open file the truncation needs its own write descriptor, which is closed again
  // before returning.
  int fd = openat(backing, rel(path), O_WRONLY);
  if (fd < 0) return -errno;
  int r = fail(ftruncate(fd, len));
  close(fd);
  return r;
}

static int rf_chmod(const char *path, mode_t mode, struct fuse_file_info *fi) {
  if (fi) return fail(fchmod((int)fi->fh, mode));
  return fail(fchmodat(backing, rel(path), mode, 0));
}

static int rf_statfs(const char *path, struct statvfs *st) {
  (void)path;
  // The backing file system's figures are reported whatever the path.
  return fail(fstatvfs(backing, st));
}

static const struct fuse_operations ops = {
    .init = rf_init,
    .getattr = rf_getattr,
    .readdir = rf_readdir,
    .mkdir = rf_mkdir,
    .create = rf_create,
    .open = rf_open,
    .read = rf_read,
    .write = rf_write,
    .release = rf_release,
    .fsync = rf_fsync,
    .unlink = rf_unlink,
    .rmdir = rf_rmdir,
    .rename = rf_rename,
    .link = rf_link,
    .utimens = rf_utimens,
    .truncate = rf_truncate,
    .chmod = rf_chmod,
    .statfs = rf_statfs,
};

int main(int argc, char **argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s BACKING MOUNTPOINT [fuse options]\n", argv[0]);
    return 2;
  }
  backing = open(argv[1], O_RDONLY | O_DIRECTORY);
  if (backing < 0) {
    perror(argv[1]);
    return 1;
  }
  // FUSE must not see BACKING, so the program name takes its place and fuse_main gets argv + 1;
  // for example, "rig B M -f" reaches FUSE as "rig M -f".
  argv[1] = argv[0];
  // --fold is recognised only as the third argument, straight after MOUNTPOINT.
  if (argc > 3 && strcmp(argv[3], "--fold") == 0) {
    folding = 1;
    // The program name and MOUNTPOINT move up over --fold: "rig B M --fold -f" reaches FUSE as
    // "rig M -f" from argv + 2, with argc reduced by 2.
    argv[3] = argv[2];
    argv[2] = argv[1];
    return fuse_main(argc - 2, argv + 2, &ops, NULL);
  }
  return fuse_main(argc - 1, argv + 1, &ops, NULL);
}
