# timeout: 120
"""Disks, volumes, targets, free space and the destination check on loop devices as real disks:
an ext4 volume (mounted at a folder whose name has a space), an exFAT volume through FUSE, a
bind mount of a folder, and symbolic links that try to lead past the check."""
import os
import subprocess
import time
from common import *

need_root()
need_tools('losetup', 'sfdisk', 'mkfs.ext4', 'mkfs.exfat', 'mount.exfat-fuse', 'mount', 'umount')
w = workdir()
img = os.path.join(w, 'disk.img')
img2 = os.path.join(w, 'exfat.img')
for path, size in ((img, 24 << 20), (img2, 8 << 20)):
    with open(path, 'wb') as f:
        f.truncate(size)
run('mkfs.ext4', '-q', '-F', '-L', 'dm test', img)
run('mkfs.exfat', '-L', 'DMEX', img2)

mounted = []


def mount(*args):
    r = run(*args, check=False)
    if r.returncode != 0:
        return False
    mounted.append(args[-1])
    return True


def unmount_all():
    for m in reversed(mounted):
        for _ in range(50):
            if run('umount', m, check=False).returncode == 0:
                break
            time.sleep(0.1)
    mounted.clear()


def by_root(lines, root):
    return next((l for l in lines if l.get('root') == root), None)


def verdict(dest, source=None):
    args = ['check-destination', dest] + ([source] if source else [])
    r = run(DM_INSPECT, *args, check=False)
    return r.returncode, r.stdout.decode().strip()


ACCEPT = (0, '{"accepted":true}')
REFUSE = (3, '{"code":"destination-on-source","detail":""}')

with loop_device(img) as dev, loop_device(img2) as dev2:
    m1 = os.path.join(w, 'ext one')
    m2 = os.path.join(w, 'exfat')
    bind = os.path.join(w, 'bound')
    for d in (m1, m2, bind):
        os.mkdir(d)
    try:
        if not mount('mount', '-t', 'ext4', dev, m1):
            skip('cannot mount ext4 here')
        os.mkdir(os.path.join(m1, 'photos'))
        have_fuse = mount('mount.exfat-fuse', dev2, m2)
        have_bind = mount('mount', '--bind', os.path.join(m1, 'photos'), bind)

        # The disk list: the loop device with its size and bus; the VM's own disk too.
        disks = inspect('disks')
        mine = next((d for d in disks if d['path'] == dev), None)
        check(mine is not None, f'{dev} in the disk list')
        if mine:
            equal(mine['size'], 24 << 20, 'loop disk size')
            equal(mine['bus'], 'virtual', 'loop disk bus')
            equal(mine['name'], dev, 'a disk without vendor and product is named by its path')
            equal(mine['system'], False, 'a loop disk is not the system disk')
            check(m1 in mine['letters'], f'{m1} among the loop disk volumes {mine["letters"]}')
            check('ext4' in mine['fs'], 'ext4 among the loop disk file systems')
            check(bind not in mine['letters'], 'a bind mount of a folder is not another volume')
            check(mine.get('used', 0) > 0, 'used bytes of the loop disk')
        keys = list(disks[0].keys()) if disks else []
        equal(keys[:9], ['path', 'name', 'size', 'bus', 'removable', 'system', 'serial', 'letters', 'fs'], 'entry fields')
        if os.path.exists('/sys/block/vda'):
            vda = next((d for d in disks if d['path'] == '/dev/vda'), None)
            check(vda is not None and vda['size'] > 0, 'the machine disk /dev/vda is listed')
        systems = [d['path'] for d in disks if d['system']]
        check(len(systems) <= 1 and dev not in systems, f'one system disk at most, not the loop: {systems}')

        # $SystemDrive names the system volume; its first disk is the system disk.
        r = subprocess.run([DM_INSPECT, 'disks', '--records'], env=dict(ENV, SystemDrive=os.path.join(m1, 'photos')),
                           capture_output=True)
        recs = [json.loads(l) for l in r.stdout.decode().splitlines()]
        equal([d['path'] for d in recs if d['system']], [dev], 'the loop disk as the system disk')
        equal(list(recs[0].keys()), ['path', 'vendor', 'product', 'serial', 'size', 'removable', 'system', 'bus'],
              'record fields')

        # The volume list: the ext4 volume by its real mount point (a space in it), with its disk.
        vols = inspect('volumes')
        v1 = by_root(vols, m1)
        check(v1 is not None, f'{m1} in the volume list')
        if v1:
            equal(v1['disks'], [dev], 'the disks of the ext4 volume')
            equal(v1['fs'], 'ext4', 'ext4 volume fs')
            check(0 < v1['free'] <= v1['total'] <= 24 << 20, f'free and total of the ext4 volume: {v1}')
            st = os.statvfs(m1)
            equal(v1['total'], st.f_blocks * st.f_frsize, 'total from statvfs')
        if have_fuse:
            v2 = by_root(vols, m2)
            check(v2 is not None, 'the exFAT volume through FUSE is listed')
            if v2:
                equal(v2['disks'], [dev2], 'the disks of the FUSE volume')
                check(v2['fs'] in ('exFAT', 'fuseblk'), f'FUSE volume fs: {v2["fs"]}')
        check(by_root(vols, bind) is None, 'the bind mount of a folder is not a volume')
        check(all(v['root'] not in ('/proc', '/sys', '/dev', '/dev/shm') for v in vols), 'no pseudo file systems')

        # Targets: the source's own volumes flagged, others not.
        targets = inspect('targets', dev)
        t1 = by_root(targets, m1)
        check(t1 is not None and t1['on_source'], 'the ext4 volume is on the source')
        root = by_root(targets, '/')
        if root:
            equal(root['on_source'], False, 'the root volume is not on the loop source')
        # Other tests mount and unmount volumes meanwhile: compare within one listing.
        unflagged = inspect('targets')
        equal([t['on_source'] for t in unflagged], [False] * len(unflagged), 'no source, nothing flagged')

        # Free space: the volume holding a folder, a link followed to where it leads.
        fs_line = inspect('free-space', os.path.join(m1, 'photos', 'not yet made'), dev)
        equal(fs_line[0]['root'], m1, 'free-space of a folder on the ext4 volume')
        equal(fs_line[0]['on_source'], True, 'free-space on_source')
        link = os.path.join(w, 'to-ext')
        os.symlink(m1, link)
        equal(inspect('free-space', link)[0]['root'], m1, 'free-space through a symbolic link')
        r = run(DM_INSPECT, 'free-space', '', check=False)
        equal((r.returncode, json.loads(r.stdout)['code']), (3, 'invalid'), 'free-space of an empty path')

        # The destination check.
        elsewhere = os.path.join(w, 'saved')
        os.mkdir(elsewhere)
        os.symlink(os.path.join(m1, 'photos', 'new.img'), os.path.join(w, 'dangling'))
        os.symlink(dev, os.path.join(w, 'to-dev'))
        os.symlink(os.path.join(m1, 'photos'), os.path.join(elsewhere, 'back'))
        cases = [
            (os.path.join(m1, 'image.img'), dev, REFUSE, 'a file on the source volume'),
            (os.path.join(m1, 'new', 'deeper'), dev, REFUSE, 'folders still to be made on the source volume'),
            (os.path.join(link, 'image.img'), dev, REFUSE, 'under a symbolic link to the source volume'),
            (os.path.join(w, 'dangling'), dev, REFUSE, 'a dangling link into the source volume'),
            (os.path.join(elsewhere, 'missing', '..', 'back', 'x'), dev, REFUSE, 'a link reached after ".."'),
            (dev, dev, REFUSE, 'the source device itself'),
            (dev + '/', dev, REFUSE, 'the source device with a trailing slash'),
            (os.path.join(w, 'to-dev'), dev, REFUSE, 'a link to the source device'),
            (os.path.join(elsewhere, 'image.img'), dev, ACCEPT, 'a folder elsewhere'),
            (os.path.join(elsewhere, 'image.img'), None, ACCEPT, 'no source'),
            (os.path.join(m1, 'image.img'), None, ACCEPT, 'no source, even on the volume'),
            ('', None, ACCEPT, 'no source and an empty destination'),
        ]
        if have_bind:
            cases.append((os.path.join(bind, 'x.img'), dev, REFUSE, 'a bind mount of a folder of the source'))
        if have_fuse:
            cases.append((os.path.join(m2, 'x.img'), dev2, REFUSE, 'a FUSE volume on the source'))
            cases.append((os.path.join(m2, 'x.img'), dev, ACCEPT, 'a FUSE volume on another disk'))
        for dest, source, want, what in cases:
            equal(verdict(dest, source), want, what)
        code, out = verdict('', dev)
        equal((code, json.loads(out)['code']), (3, 'invalid'), 'an empty destination with a source')
        # A relative destination is taken from the current folder.
        r = subprocess.run([DM_INSPECT, 'check-destination', 'photos/x.img', dev], cwd=m1, capture_output=True)
        equal(r.returncode, 3, 'a relative path inside the source volume')
    finally:
        unmount_all()
finish()
