# timeout: 60
"""open_path and show_path through build/dm-cmd with a stand-in xdg-open first in PATH: the path
reaches it as exactly one argument, whatever it holds; show_path without a session bus opens the
folder that holds the path; without any xdg-open the call fails with "device-lost". As root, those
checks run as nobody (the programs start as the calling user only when that is not root), and
root without a desktop user (no PKEXEC_UID, no SUDO_UID) starts nothing: "access-denied"."""
import json
import os
import shutil
import subprocess
import time
from common import *

w = workdir()
bin_dir = os.path.join(w, 'bin')
os.mkdir(bin_dir)
log = os.path.join(w, 'calls')
opener = os.path.join(bin_dir, 'xdg-open')
with open(opener, 'w') as f:
    # One record per start: its argument count, then each argument NUL-terminated, in one write
    # (printf reuses its format for every argument), so that programs started at once cannot
    # interleave their records in the log.
    f.write('#!/bin/sh\nprintf "%s\\0" "$#" "$@" >> "$DM_OPENER_LOG"\n')
os.chmod(opener, 0o755)
ROOT = os.geteuid() == 0
SETPRIV = shutil.which('setpriv') or 'setpriv'
if ROOT:
    # The stand-in runs as nobody, who must reach it and write its log.
    os.chmod(w, 0o777)
    os.chmod(bin_dir, 0o755)


def calls():
    """The argument lists the stand-in was started with, in order."""
    if not os.path.exists(log):
        return []
    parts = open(log, 'rb').read().split(b'\0')
    out, i = [], 0
    while i < len(parts) - 1:
        n = int(parts[i])
        out.append([p.decode() for p in parts[i + 1:i + 1 + n]])
        i += 1 + n
    return out


def wait_calls(n):
    for _ in range(800):  # the program runs on after the call is answered
        if len(calls()) >= n:
            break
        time.sleep(0.025)
    return calls()


def dm_cmd_env(path, *lines, as_nobody=ROOT):
    env = dict(ENV, PATH=path, DM_OPENER_LOG=log)
    for name in ('DBUS_SESSION_BUS_ADDRESS', 'PKEXEC_UID', 'SUDO_UID'):
        env.pop(name, None)
    env['XDG_RUNTIME_DIR'] = w  # no bus socket here
    prefix = [SETPRIV, '--reuid=65534', '--regid=65534', '--clear-groups'] if as_nobody else []
    r = subprocess.run(prefix + [DM_CMD], input=('\n'.join(lines) + '\n').encode(), capture_output=True, env=env)
    equal(r.returncode, 0, 'dm-cmd exit status')
    return [json.loads(l) for l in r.stdout.decode().splitlines() if l.strip()]


odd = os.path.join(w, 'My Photos', 'a "b" $(touch x); c\\d*.jpg')
out = dm_cmd_env(bin_dir + ':/usr/bin:/bin',
                 call_line('open_path', {'path': odd}, id=1),
                 call_line('open_path', {'path': ''}, id=2),
                 call_line('open_path', {'path': '-n --help'}, id=3),
                 call_line('show_path', {'path': odd}, id=4))
equal([l.get('reply', l) for l in out], [None] * 4, 'every call answered null')
# Four programs started at once log in whatever order the machine runs them.
equal(sorted(wait_calls(4)), sorted([[odd], [''], ['-n --help'], [os.path.dirname(odd)]]),
      'one argument each, as sent; show_path without a bus opens the folder')
check(not os.path.exists(os.path.join(w, 'x')), 'nothing ran through a shell')

out = dm_cmd_env(os.path.join(w, 'empty'), call_line('open_path', {'path': '/tmp'}, id=5),
                 call_line('show_path', {'path': '/tmp/x'}, id=6))
equal([l.get('error', {}).get('code') for l in out], ['device-lost', 'device-lost'], 'no xdg-open anywhere')

if ROOT:
    before = len(calls())
    out = dm_cmd_env(bin_dir + ':/usr/bin:/bin', call_line('open_path', {'path': '/tmp'}, id=7),
                     call_line('show_path', {'path': '/tmp/x'}, id=8), as_nobody=False)
    equal([l.get('error', {}).get('code') for l in out], ['access-denied', 'access-denied'],
          'root without a desktop user starts nothing')
    check('runs as root' in out[0].get('error', {}).get('detail', ''), f'the refusal says why: {out[0]}')
    time.sleep(0.3)
    equal(len(calls()), before, 'the stand-in was not started as root')
finish()
