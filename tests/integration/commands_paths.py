# timeout: 60
"""open_path and show_path through build/dm-cmd with a stand-in xdg-open first in PATH. Only what
the program wrote in this run is reached: a report (write_report) and a save's folder (analyze,
select, save) open, the report's path reaching the stand-in as exactly one argument, whatever it
holds; show_path without a session bus opens the folder that holds the report. A web address
(https://, smb://, file://), a desktop entry, a link to the report and a folder the program did
not write are refused as "invalid" and start nothing. Without any xdg-open the call fails with
"device-lost". As root, those checks run as nobody (the programs start as the calling user only
when that is not root), and root without a desktop user (no PKEXEC_UID, no SUDO_UID) starts
nothing: "access-denied"."""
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


need_tools('mkfs.vfat', 'mcopy')
# What the program writes: a report in a folder of an odd name, and a save from a small FAT image.
odd = os.path.join(w, 'My Photos', 'a "b" $(touch x); c\\d* -n')
os.makedirs(odd)
card = os.path.join(w, 'card.img')
run('truncate', '-s', '4M', card)
run('mkfs.vfat', '-F', '12', '--invariant', card)
photo = os.path.join(w, 'photo.jpg')
with open(photo, 'wb') as f:
    f.write(b'\xff\xd8\xff' + bytes(2000))
run('mcopy', '-i', card, photo, '::')
if ROOT:
    for d in (os.path.join(w, 'My Photos'), odd):
        os.chmod(d, 0o777)
report = os.path.join(odd, 'report.txt')
saved = os.path.join(w, 'saved')
desktop = os.path.join(w, 'evil.desktop')
with open(desktop, 'w') as f:
    f.write('[Desktop Entry]\nType=Application\nExec=touch pwned\n')
os.symlink(report, os.path.join(w, 'link.txt'))
WRITE = [call_line('write_report', {'dest': odd, 'name': 'report', 'text': 'x'}, id='w'),
         call_line('analyze', {'image': card, 'deletedDir': 'D', 'orphansDir': 'O'}, id='a'),
         call_line('select', {'folder': '', 'ids': [], 'on': True}, id='s'),
         call_line('save', {'dest': saved, 'partitionDir': 'P{n}'}, id='v')]


def by_id(out):
    return {l['id']: l.get('reply', l.get('error', l.get('refused'))) for l in out if 'id' in l}


refused = {
    'https': 'https://example.com/photos',
    'smb': 'smb://server/share/photos',
    'file uri': 'file://' + report,
    'desktop entry': desktop,
    'a link to the report': os.path.join(w, 'link.txt'),
    'a folder not written': w,
    'an option': '-n --help',
    'empty': '',
}
out = by_id(dm_cmd_env(bin_dir + ':/usr/bin:/bin', *WRITE,
                       call_line('open_path', {'path': report}, id=1),
                       call_line('show_path', {'path': report}, id=2),
                       call_line('open_path', {'path': saved}, id=3),
                       *[call_line('open_path', {'path': p}, id=n) for n, p in refused.items()],
                       call_line('show_path', {'path': refused['https']}, id='show https')))
equal(out.get('w'), report, 'the report is written')
equal(out.get('v', {}).get('copied'), 1, 'the save')
equal([out.get(i) for i in (1, 2, 3)], [None] * 3, 'the report and the save folder: answered null')
for name in list(refused) + ['show https']:
    equal(out.get(name, {}).get('code'), 'invalid', f'{name} refused')
check('is an address' in out['https']['detail'], f"the refusal says why: {out['https']}")
check('desktop entry' in out['desktop entry']['detail'], f"the refusal says why: {out['desktop entry']}")
real = os.path.realpath
# Three programs started at once log in whatever order the machine runs them.
equal(sorted(wait_calls(3)), sorted([[real(report)], [real(odd)], [real(saved)]]),
      'one argument each, the real place; show_path without a bus opens the folder')
time.sleep(0.3)
equal(len(calls()), 3, 'nothing refused was started')
check(not os.path.exists(os.path.join(w, 'x')), 'nothing ran through a shell')
check(not os.path.exists('pwned') and not os.path.exists(os.path.join(w, 'pwned')), 'the desktop entry never ran')

# Each run writes the report anew at its name: an earlier one would be kept, and the new one named "report (2)".
os.remove(report)
out = by_id(dm_cmd_env(os.path.join(w, 'empty'), WRITE[0], call_line('open_path', {'path': report}, id=5),
                       call_line('show_path', {'path': report}, id=6)))
equal([out.get(i, {}).get('code') for i in (5, 6)], ['device-lost', 'device-lost'], 'no xdg-open anywhere')

if ROOT:
    before = len(calls())
    os.remove(report)
    out = by_id(dm_cmd_env(bin_dir + ':/usr/bin:/bin', WRITE[0], call_line('open_path', {'path': report}, id=7),
                           call_line('show_path', {'path': report}, id=8), as_nobody=False))
    equal([out.get(i, {}).get('code') for i in (7, 8)], ['access-denied', 'access-denied'],
          'root without a desktop user starts nothing')
    check('runs as root' in out[7].get('detail', ''), f'the refusal says why: {out[7]}')
    time.sleep(0.3)
    equal(len(calls()), before, 'the stand-in was not started as root')
finish()
