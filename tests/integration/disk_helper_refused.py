# timeout: 120
"""The program run as a user whose password prompt for the disk helper was dismissed (a stand-in
pkexec that exits 126, first on that user's PATH): `about` says disks cannot be read, a disk's
health check and copy fail as "access-denied" and say why, and an image file is still copied and
analysed as that user. Without any pkexec on the PATH, `about` says the password tool is
missing."""
import os
import stat
from common import *

need_root()
need_tools('setpriv', 'mkfs.vfat', 'mcopy')
NOBODY = 65534
w = workdir()
os.chmod(w, 0o755)
fake = os.path.join(w, 'bin')
os.mkdir(fake)
with open(os.path.join(fake, 'pkexec'), 'w') as f:
    f.write('#!/bin/sh\n# the password prompt dismissed\nexit 126\n')
os.chmod(os.path.join(fake, 'pkexec'), 0o755)

out_dir = os.path.join(w, 'out')
os.mkdir(out_dir)
os.chown(out_dir, NOBODY, NOBODY)
img = os.path.join(w, 'card.img')
with open(img, 'wb') as f:
    f.truncate(4 << 20)
run('mkfs.vfat', '-n', 'CARD', img)
note = os.path.join(w, 'note.txt')
with open(note, 'w') as f:
    f.write('still here\n')
run('mcopy', '-i', img, note, '::note.txt')
os.chmod(img, 0o644)

as_user = ('setpriv', f'--reuid={NOBODY}', f'--regid={NOBODY}', '--clear-groups', 'env', f'PATH={fake}:/usr/bin:/bin')


def answers(out):
    return {l['id']: l for l in out if 'id' in l}


with loop_device(img) as disk:
    copy = os.path.join(out_dir, 'copy.img')
    out = dm_cmd(call_line('about', id='about'),
                 call_line('check_health', {'path': disk}, id='health'),
                 call_line('start_copy', {'source': disk, 'image': os.path.join(out_dir, 'disk.img'), 'fragile': False},
                           id='disk-copy'),
                 call_line('start_copy', {'source': img, 'image': copy, 'fragile': False}, id='image-copy'),
                 call_line('analyze', {'image': copy, 'deletedDir': 'D', 'orphansDir': 'O', 'carvedDir': None},
                           id='analyze'),
                 call_line('folder', {'key': '0', 'query': '', 'limit': 10}, id='folder'),
                 prefix=as_user)
    a = answers(out)
    equal(a['about'].get('reply'), {'version': '0.1.1', 'admin': False}, 'about: disks cannot be read')
    for id in ('health', 'disk-copy'):
        e = a[id].get('error', {})
        equal(e.get('code'), 'access-denied', f'{id}: a disk needs the helper')
        check('password prompt was dismissed' in e.get('detail', ''), f'{id}: says why: {e}')
    equal(a['image-copy'].get('reply', {}).get('outcome'), 'completed', 'an image file is still copied')
    check(os.path.exists(copy) and os.stat(copy).st_uid == NOBODY, 'the copy belongs to the user')
    check('reply' in a['analyze'], f'the copy is analysed: {a["analyze"]}')
    names = [e.get('name') for e in a['folder'].get('reply', {}).get('files', [])]
    equal(names, ['note.txt'], 'its file is listed')

    # No password tool at all: `about` says so, as nothing the user does in the program helps.
    empty = os.path.join(w, 'no-tools')
    os.mkdir(empty)
    no_tool = as_user[:-1] + (f'PATH={empty}',)
    out = answers(dm_cmd(call_line('about', id='about'), call_line('check_health', {'path': disk}, id='health'),
                         prefix=no_tool))
    equal(out['about'].get('reply'), {'version': '0.1.1', 'admin': False, 'no_password_tool': True},
          'about: no password tool')
    equal(out['health'].get('error', {}).get('code'), 'access-denied', 'no password tool: the disk is refused')
finish()
