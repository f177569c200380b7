# timeout: 180
"""The save keeps off the source disk by the program's own state, also when the page leaves
avoidDisk out or names another disk (through build/dm-cmd, loop devices as the disks: the source
a whole-disk NTFS holding a photo, mounted through ntfs-3g, the other an ext4): after an analysis
of the disk itself, and after an analysis of the image that start_copy made of it in the same
run. The page's avoidDisk still counts as one more disk to keep off. A folder on another disk is
accepted; nothing is ever written onto the source."""
import os
from common import *

need_root()
need_tools('losetup', 'mkntfs', 'ntfscp', 'ntfs-3g', 'mkfs.ext4', 'mount', 'umount')
if not os.path.exists('/dev/fuse'):
    skip('no /dev/fuse for ntfs-3g')
w = workdir()

photo = bytes((i * 7 + i // 5) & 0xFF for i in range(20000))
src = os.path.join(w, 'card.img')
run('truncate', '-s', '16M', src)
run('mkntfs', '-q', '-Q', '-F', src)
local = os.path.join(w, 'photo.jpg')
with open(local, 'wb') as f:
    f.write(photo)
run('ntfscp', '-q', src, local, 'photo.jpg')
other = os.path.join(w, 'stick.img')
run('truncate', '-s', '8M', other)
run('mkfs.ext4', '-q', '-F', other)


def answers(out):
    """{id: reply, or the error's code}."""
    return {l['id']: l['reply'] if 'reply' in l else l.get('error', l.get('refused')) for l in out if 'id' in l}


def code(a):
    return a.get('code') if isinstance(a, dict) and 'copied' not in a else a


def copied(a):
    return a.get('copied') if isinstance(a, dict) else a


def save(id, dest, **avoid):
    return call_line('save', dict(dest=dest, partitionDir='P{n}', **avoid), id=id)


def analysis(id, image):
    return [call_line('analyze', {'image': image, 'deletedDir': 'DELETED', 'orphansDir': 'ORPHANS'}, id=id),
            call_line('select', {'folder': '', 'ids': [], 'on': True}, id=id + 1)]


with loop_device(src) as dev, loop_device(other) as dev2:
    mnt, mnt2 = os.path.join(w, 'card'), os.path.join(w, 'stick')
    os.mkdir(mnt)
    os.mkdir(mnt2)
    if run('ntfs-3g', dev, mnt, check=False).returncode != 0:
        skip('ntfs-3g cannot mount here')
    run('mount', '-t', 'ext4', dev2, mnt2)
    try:
        before = sorted(os.listdir(mnt))
        image = os.path.join(w, 'copies', 'card copy.img')
        out = dm_cmd(
            # The disk itself analysed.
            *analysis(1, dev),
            save(3, os.path.join(mnt, 'out')),
            save(4, os.path.join(mnt, 'out'), avoidDisk=None),
            save(5, os.path.join(mnt, 'out'), avoidDisk=dev2),
            save(6, os.path.join(mnt2, 'out'), avoidDisk=dev2),
            save(7, os.path.join(w, 'saved 1')),
            # Its copy made in this run, analysed.
            call_line('start_copy', {'source': dev, 'image': image, 'fragile': False}, id=10),
            *analysis(11, image),
            save(13, os.path.join(mnt, 'out')),
            save(14, os.path.join(mnt, 'out'), avoidDisk=dev2),
            save(15, os.path.join(w, 'saved 2')),
        )
        a = answers(out)
        for id in (1, 11):
            check(isinstance(a.get(id), dict) and a[id].get('files', 0) >= 1, f'analysis {id}: {a.get(id)}')
        equal(a.get(10, {}).get('outcome'), 'completed', 'the copy')
        cases = [
            (3, 'disk analysed, no avoidDisk', 'destination-on-source'),
            (4, 'disk analysed, avoidDisk null', 'destination-on-source'),
            (5, 'disk analysed, the page names another disk', 'destination-on-source'),
            (6, "the page's own disk is kept off too", 'destination-on-source'),
            (7, 'disk analysed, a folder on another disk', 1),
            (13, 'its copy analysed, no avoidDisk', 'destination-on-source'),
            (14, 'its copy analysed, the page names another disk', 'destination-on-source'),
            (15, 'its copy analysed, a folder on another disk', 1),
        ]
        for id, what, want in cases:
            got = copied(a.get(id)) if isinstance(want, int) else code(a.get(id))
            equal(got, want, what)
        equal(sorted(os.listdir(mnt)), before, 'nothing written onto the source')
        check(not os.path.exists(os.path.join(mnt2, 'out')), "nothing written onto the page's disk")
        for n in ('saved 1', 'saved 2'):
            with open(os.path.join(w, n, 'photo.jpg'), 'rb') as f:
                equal(f.read(), photo, f'{n}: the file saved whole')

        # A later run knows nothing of the copy, and a loop device has no model or serial for the
        # mapfile to name: there the page's avoidDisk is what keeps the save off the disk.
        out = dm_cmd(*analysis(1, image), save(3, os.path.join(mnt, 'out'), avoidDisk=dev))
        equal(code(answers(out).get(3)), 'destination-on-source', 'a later run: the page names the disk')
        equal(sorted(os.listdir(mnt)), before, 'nothing written onto the source')
    finally:
        run('umount', mnt, check=False)
        run('umount', mnt2, check=False)
finish()
