# timeout: 120
"""The disk commands through build/dm-cmd on loop devices as real disks: disks (a mounted disk
and one without volumes), targets, free_space (also "not-found", where no volume holds the
path), existing_copy, and the driver's own rules (ids echoed, refusals, bad lines)."""
import os
import shutil
import time
from common import *

need_root()
need_tools('losetup', 'mkfs.ext4', 'mount', 'umount')
w = workdir()
img = os.path.join(w, 'disk.img')
bare = os.path.join(w, 'bare.img')
for path, size in ((img, 24 << 20), (bare, 8 << 20)):
    with open(path, 'wb') as f:
        f.truncate(size)
run('mkfs.ext4', '-q', '-F', '-L', 'dm cmd', img)

DISK_KEYS = ['path', 'name', 'size', 'bus', 'removable', 'system', 'serial', 'letters', 'fs', 'used']
TARGET_KEYS = ['root', 'label', 'fs', 'total', 'free', 'removable', 'on_source', 'folder', 'writable']


def answer(lines, id):
    return next(l for l in lines if l.get('id') == id)


def no_root_volume(mnt, calls):
    """dm-cmd in a mount namespace whose "/" is a tmpfs: only the bound folders and the ext4
    volume at mnt are volumes, so a path elsewhere lies on none."""
    root = os.path.join(w, 'nsroot')
    os.makedirs(root, exist_ok=True)
    binds = [d for d in ('/usr', '/etc', '/sys', '/dev') if os.path.isdir(d)]
    script = ['set -e', f'mount -t tmpfs dmroot "{root}"']
    for d in binds:
        script += [f'mkdir -p "{root}{d}"', f'mount --rbind "{d}" "{root}{d}"']
    for link in ('bin', 'lib', 'lib64', 'sbin'):
        target = os.readlink('/' + link) if os.path.islink('/' + link) else None
        if target:
            script.append(f'ln -s "{target}" "{root}/{link}"')
        elif os.path.isdir('/' + link):
            script += [f'mkdir -p "{root}/{link}"', f'mount --rbind "/{link}" "{root}/{link}"']
    script += [f'mkdir -p "{root}/proc" "{root}{BUILD_REAL}" "{root}/vol" "{root}/tmp/elsewhere"',
               f'mount -t proc proc "{root}/proc"',
               f'mount --bind "{BUILD_REAL}" "{root}{BUILD_REAL}"',
               f'mount --bind "{mnt}" "{root}/vol"',
               f'exec chroot "{root}" "{os.path.join(BUILD_REAL, "dm-cmd")}"']
    lines = [call_line(*c) for c in calls]
    r = run('unshare', '--mount', '--propagation', 'private', 'sh', '-c', '\n'.join(script),
            input=('\n'.join(lines) + '\n').encode(), check=False)
    if r.returncode != 0:
        return None, r.stderr.decode(errors='replace')
    return [json.loads(l) for l in r.stdout.decode().splitlines() if l.strip()], ''


BUILD_REAL = os.path.realpath(BUILD)

with loop_device(img) as dev, loop_device(bare) as dev2:
    mnt = os.path.join(w, 'ext one')
    os.mkdir(mnt)
    if run('mount', '-t', 'ext4', dev, mnt, check=False).returncode != 0:
        skip('cannot mount ext4 here')
    try:
        os.mkdir(os.path.join(mnt, 'photos'))
        out = dm_cmd(
            call_line('disks', id=1),
            call_line('targets', {'source': dev}, id=2),
            call_line('targets', {'source': None}, id=3),
            call_line('free_space', {'path': os.path.join(mnt, 'photos', 'not yet made'), 'source': dev}, id=4),
            call_line('free_space', {'path': ''}, id=5),
            call_line('free_space', {}, id=6),
            call_line('Disks', id=7),
            'not json',
            '["disks"]',
            call_line('stop', id={'n': [1, 'x']}),
            call_line('about'),
        )
        disks = answer(out, 1)['reply']
        mine = next((d for d in disks if d['path'] == dev), None)
        other = next((d for d in disks if d['path'] == dev2), None)
        check(mine is not None and other is not None, 'both loop disks listed')
        if mine and other:
            equal(list(mine.keys()), DISK_KEYS, 'disk entry keys in order')
            equal((mine['size'], mine['bus'], mine['system']), (24 << 20, 'virtual', False), 'the mounted loop disk')
            equal((mine['letters'], mine['fs']), ([mnt], ['ext4']), 'its volume')
            st = os.statvfs(mnt)
            equal(mine['used'], (st.f_blocks - st.f_bavail) * st.f_frsize, 'used bytes of its volume: total minus free')
            equal((other['letters'], other['fs'], other['used']), ([], [], None), 'a disk without volumes: used null')
        t = next((t for t in answer(out, 2)['reply'] if t['root'] == mnt), None)
        check(t is not None and t['on_source'] and list(t.keys()) == TARGET_KEYS, f'targets with the source: {t}')
        check(all(not t['on_source'] for t in answer(out, 3)['reply']), 'targets with source null: none on it')
        fs = answer(out, 4)['reply']
        equal((fs['root'], fs['fs'], fs['on_source']), (mnt, 'ext4', True), 'free_space on the source')
        equal(answer(out, 5)['error'], {'code': 'invalid', 'detail': 'the path is empty'}, 'free_space of an empty path')
        equal(answer(out, 6)['refused'],
              'invalid args `path` for command `free_space`: command free_space missing required key path',
              'free_space without a path')
        equal(answer(out, 7), {'id': 7, 'cmd': 'Disks', 'refused': 'Command Disks not found'}, 'a name in another case')
        equal([l['bad_line'] for l in out if 'bad_line' in l], [8, 9], 'lines that are not calls')
        equal(answer(out, {'n': [1, 'x']}), {'id': {'n': [1, 'x']}, 'cmd': 'stop', 'reply': None}, 'an id echoed as given')
        about = out[-1]
        equal((about['id'], about['cmd'], about['reply']['version']), (None, 'about', '0.1.1'), 'about, no id')
        check(isinstance(about['reply']['admin'], bool), 'about.admin is a bool')

        # No volume holds a path outside every volume's root.
        if shutil.which('unshare') and shutil.which('chroot'):
            ns, err = no_root_volume(mnt, [('free_space', {'path': '/tmp/elsewhere'}, 1),
                                           ('free_space', {'path': '/vol/photos'}, 2)])
            if ns is None:
                print(f'SKIP part: no mount namespace here: {err.strip()}')
            else:
                equal(answer(ns, 1), {'id': 1, 'cmd': 'free_space', 'error': {'code': 'not-found', 'detail': ''}},
                      'free_space where no volume holds the path')
                equal(answer(ns, 2).get('reply', {}).get('root'), '/vol', 'free_space on the bound ext4 volume')
        else:
            print('SKIP part: unshare or chroot missing')

        # existing_copy: null without a valid mapfile, the copy's state with one.
        image = os.path.join(mnt, 'photos', 'copy.img')
        with open(image, 'wb') as f:
            f.truncate(1 << 20)
        out = dm_cmd(call_line('existing_copy', {'image': image}, id='none'))
        with open(image + '.map', 'w') as f:
            f.write('0x0 ? 1\nthis is not a map\n')
        out += dm_cmd(call_line('existing_copy', {'image': image}, id='garbage'))
        with open(image + '.map', 'w') as f:
            f.write('# a mapfile\n0x00080000 ? 1\n0x00000000 0x00080000 +\n0x00080000 0x00080000 ?\n')
        out += dm_cmd(call_line('existing_copy', {'image': image}, id='half'),
                      call_line('existing_copy', {'image': os.path.join(w, 'missing.img')}, id='missing'))
        equal(answer(out, 'none')['reply'], None, 'existing_copy without a mapfile')
        equal(answer(out, 'garbage')['reply'], None, 'existing_copy with a damaged mapfile')
        equal(answer(out, 'half')['reply'], {'finished': 1 << 19, 'size': 1 << 20, 'complete': False},
              'existing_copy of half a copy')
        equal(answer(out, 'missing')['reply'], None, 'existing_copy of a missing image')
    finally:
        for _ in range(50):
            if run('umount', mnt, check=False).returncode == 0:
                break
            time.sleep(0.1)
finish()
