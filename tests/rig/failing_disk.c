/* A failing disk for tests: serves one image file read-only through FUSE as MOUNT/disk.img,
 * with chosen ranges that fail, fail for a while, answer slowly, and a disk that goes away.
 *
 *   dm-failing-disk IMAGE RULES MOUNTDIR [fuse options, e.g. -f -s]
 *
 * RULES, one per line, numbers decimal or 0x hex, '#' starts a comment:
 *   START LENGTH eio [MS]     every read touching the range fails with EIO (after MS ms)
 *   START LENGTH flaky N      the first N reads touching the range fail, later ones succeed
 *   START LENGTH slow MS      every read touching the range first waits MS ms
 *   lost-after N              after N reads the disk is gone: every read fails with ENODEV
 *                             and the file reports a size of 0
 * SIGUSR1 unplugs the disk at once, as lost-after does, so that a test can pull it at a moment
 * of its choosing.
 * DM_RIG_LOG=PATH appends "OFFSET SIZE RESULT" per read request (RESULT: bytes or -errno).
 * Reads bypass the page cache (direct_io), so a failure covers exactly the bytes asked for. */
#define FUSE_USE_VERSION 31
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

enum kind { K_EIO, K_FLAKY, K_SLOW };
struct rule {
  unsigned long long start, len;
  enum kind kind;
  long arg;
};

#define MAX_RULES 4096
static struct rule rules[MAX_RULES];
static int rule_count;
static long lost_after = -1;
static long reads_seen;
static int image_fd;
static off_t image_size;
static FILE *log_file;
static const char *disk_name = "/disk.img";

static volatile sig_atomic_t unplugged;
static void unplug(int sig) {
  (void)sig;
  unplugged = 1;
}
static int gone(void) { return unplugged || (lost_after >= 0 && reads_seen >= lost_after); }

static void pause_ms(long ms) {
  struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

static int rig_getattr(const char *path, struct stat *st, struct fuse_file_info *fi) {
  (void)fi;
  memset(st, 0, sizeof *st);
  if (strcmp(path, "/") == 0) {
    st->st_mode = S_IFDIR | 0555;
    st->st_nlink = 2;
    return 0;
  }
  if (strcmp(path, disk_name) == 0) {
    st->st_mode = S_IFREG | 0444;
    st->st_nlink = 1;
    st->st_size = gone() ? 0 : image_size;
    return 0;
  }
  return -ENOENT;
}

static int rig_readdir(const char *path, void *buf, fuse_fill_dir_t fill, off_t off, struct fuse_file_info *fi,
                       enum fuse_readdir_flags flags) {
  (void)off;
  (void)fi;
  (void)flags;
  if (strcmp(path, "/") != 0) return -ENOENT;
  fill(buf, ".", NULL, 0, 0);
  fill(buf, "..", NULL, 0, 0);
  fill(buf, disk_name + 1, NULL, 0, 0);
  return 0;
}

static int rig_open(const char *path, struct fuse_file_info *fi) {
  if (strcmp(path, disk_name) != 0) return -ENOENT;
  if ((fi->flags & O_ACCMODE) != O_RDONLY) return -EROFS;
  fi->direct_io = 1;
  return 0;
}

static int rig_read(const char *path, char *buf, size_t size, off_t off, struct fuse_file_info *fi) {
  (void)path;
  (void)fi;
  long result;
  if (gone()) {
    result = -ENODEV;
  } else if (off >= image_size) {
    result = 0;
  } else {
    if ((off_t)size > image_size - off) size = (size_t)(image_size - off);
    unsigned long long a = (unsigned long long)off, b = a + size;
    int fail = 0;
    for (int i = 0; i < rule_count; i++) {
      struct rule *r = &rules[i];
      if (b <= r->start || a >= r->start + r->len) continue;
      if (r->kind == K_SLOW) {
        pause_ms(r->arg);
      } else if (r->kind == K_EIO) {
        if (!fail && r->arg > 0) pause_ms(r->arg);
        fail = 1;
      } else if (r->arg > 0) {
        r->arg--;
        fail = 1;
      }
    }
    if (fail) {
      result = -EIO;
    } else {
      ssize_t n = pread(image_fd, buf, size, off);
      result = n < 0 ? -errno : (long)n;
    }
  }
  reads_seen++;
  if (log_file) {
    fprintf(log_file, "%lld %zu %ld\n", (long long)off, size, result);
    fflush(log_file);
  }
  return (int)result;
}

// No cached sizes: a disk that goes away must report its size of 0 to the next one who asks.
static void *rig_init(struct fuse_conn_info *conn, struct fuse_config *cfg) {
  (void)conn;
  cfg->attr_timeout = 0;
  cfg->entry_timeout = 0;
  return NULL;
}
static const struct fuse_operations ops = {
    .init = rig_init,
    .getattr = rig_getattr,
    .readdir = rig_readdir,
    .open = rig_open,
    .read = rig_read,
};

static int load_rules(const char *path) {
  FILE *f = fopen(path, "r");
  if (!f) {
    perror(path);
    return -1;
  }
  char line[512];
  int n = 0;
  while (fgets(line, sizeof line, f)) {
    n++;
    char *hash = strchr(line, '#');
    if (hash) *hash = 0;
    char word[32] = "";
    unsigned long long start = 0, len = 0;
    long arg = 0;
    if (sscanf(line, " %31s", word) != 1) continue;
    if (strcmp(word, "lost-after") == 0) {
      if (sscanf(line, " %*s %li", &lost_after) != 1 || lost_after < 0) goto bad;
      continue;
    }
    int got = sscanf(line, " %lli %lli %31s %li", &start, &len, word, &arg);
    if (got < 3 || rule_count == MAX_RULES) goto bad;
    struct rule r = {start, len, K_EIO, arg};
    if (strcmp(word, "eio") == 0) r.kind = K_EIO;
    else if (strcmp(word, "flaky") == 0 && got == 4) r.kind = K_FLAKY;
    else if (strcmp(word, "slow") == 0 && got == 4) r.kind = K_SLOW;
    else goto bad;
    rules[rule_count++] = r;
  }
  fclose(f);
  return 0;
bad:
  fprintf(stderr, "%s:%d: bad rule\n", path, n);
  fclose(f);
  return -1;
}

int main(int argc, char *argv[]) {
  if (argc < 4) {
    fprintf(stderr, "usage: %s IMAGE RULES MOUNTDIR [fuse options]\n", argv[0]);
    return 2;
  }
  image_fd = open(argv[1], O_RDONLY | O_CLOEXEC);
  if (image_fd < 0) {
    perror(argv[1]);
    return 1;
  }
  image_size = lseek(image_fd, 0, SEEK_END);
  if (load_rules(argv[2]) != 0) return 2;
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = unplug;
  sigaction(SIGUSR1, &sa, NULL);
  const char *log_path = getenv("DM_RIG_LOG");
  if (log_path) log_file = fopen(log_path, "a");
  char *fargv[64];
  int fargc = 0;
  fargv[fargc++] = argv[0];
  for (int i = 3; i < argc && fargc < 58; i++) fargv[fargc++] = argv[i];
  fargv[fargc++] = "-o";
  fargv[fargc++] = geteuid() == 0 ? "ro,default_permissions,allow_other" : "ro,default_permissions";
  fargv[fargc] = NULL;
  return fuse_main(fargc, fargv, &ops, NULL);
}
