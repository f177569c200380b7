"""The tests' stand-in for pkexec, in C: compiled with -DHELPER="PATH" and made set-user-id root."""

# A set-user-id stand-in for pkexec: it starts the build's disk helper as root, as pkexec does
# once the password is given, and refuses to start anything else.
PKEXEC_C = r'''
#define _GNU_SOURCE
#include <grp.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
  char want[PATH_MAX], got[PATH_MAX], caller[32];
  if (argc != 2 || !realpath(HELPER, want) || !realpath(argv[1], got) || strcmp(want, got) != 0) return 127;
  snprintf(caller, sizeof caller, "PKEXEC_UID=%u", (unsigned)getuid());
  if (setgroups(0, NULL) != 0 || setresgid(0, 0, 0) != 0 || setresuid(0, 0, 0) != 0) return 126;
  char* args[] = {want, NULL};
  char* env[] = {caller, "PATH=/usr/sbin:/usr/bin:/sbin:/bin", NULL};
  execve(want, args, env);
  return 127;
}
'''
