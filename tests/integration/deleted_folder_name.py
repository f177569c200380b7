# timeout: 300
"""A live folder of the user's own at a volume's root, named like the deleted-files folder, on a
FAT32 card written with mtools, an exFAT card written through exfat-fuse and an NTFS volume
written through ntfs-3g, beside files
deleted from the root. Through dm-cmd the user's files stay live and selected in their own
folder; the deleted files go to the deleted-files folder under the next free name, which the
summary names, and start unselected. Without such a folder the name is the one asked for."""
import os
import shutil
import subprocess
import sys
from common import *

sys.path.insert(0, os.path.join(SOURCE, 'tests', 'fixtures'))
from fat_images import exfat_mounted, ntfs_mounted  # noqa: E402

need_tools('mkfs.vfat', 'mcopy', 'mmd', 'mdel', 'fls')
w = workdir()
ASKED = 'Deleted files'
LIVE = {'mine 1.jpg': b'my own photo one\n' * 300, 'mine 2.txt': b'my own notes\n' * 40}
GONE = {'gone.jpg': b'a deleted photo\n' * 500}


def analyze(image):
    out = dm_cmd({'cmd': 'analyze', 'args': {'image': image, 'deletedDir': ASKED, 'orphansDir': 'ORPHANS'}, 'id': 0},
                 {'cmd': 'folder', 'args': {'key': '0', 'kind': None, 'query': '.', 'limit': 1000}, 'id': 1})
    replies = {l['id']: l.get('reply', l.get('error')) for l in out if 'id' in l}
    return replies[0], replies[1]['files']


def check_volume(what, image, want_name):
    summary, files = analyze(image)
    equal(summary['deleted_dir'], want_name, f'{what}: the deleted-files folder\'s name')
    by_name = {f['name']: f for f in files}
    for name in LIVE:
        f = by_name.get(name)
        check(f is not None, f'{what}: {name} is listed')
        if f:
            equal((f['folder'], f['deleted'], f['selected']), (ASKED, False, True), f'{what}: {name} stays live')
    gone = [f for f in files if f['name'] not in LIVE]
    equal(len(gone), 1, f'{what}: the deleted file is listed ({[f["name"] for f in files]})')
    for f in gone:
        equal((f['folder'], f['deleted'], f['selected']), (want_name, True, False), f'{what}: {f["name"]} is deleted')
    equal(summary['deleted'], len(gone), f'{what}: deleted count')


def put(folder, files):
    for name, data in files.items():
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)


src = os.path.join(w, 'src')
os.mkdir(src)
put(src, {**LIVE, **GONE})

# FAT32 through mtools.
fat = os.path.join(w, 'fat.img')
run('mkfs.vfat', '-F', '32', '-C', fat, str(64 * 1024))
env = {**os.environ, 'MTOOLS_SKIP_CHECK': '1'}
for args in (['mmd', '-i', fat, f'::/{ASKED}'],
             ['mcopy', '-i', fat, *(os.path.join(src, n) for n in LIVE), f'::/{ASKED}/'],
             ['mcopy', '-i', fat, os.path.join(src, 'gone.jpg'), '::/'],
             ['mdel', '-i', fat, '::/gone.jpg']):
    subprocess.run(args, check=True, env=env, stdout=subprocess.DEVNULL)
check_volume('FAT32', fat, f'{ASKED} (2)')

# The same card without the user's folder: the name asked for.
plain = os.path.join(w, 'plain.img')
run('mkfs.vfat', '-F', '32', '-C', plain, str(64 * 1024))
for args in (['mcopy', '-i', plain, os.path.join(src, 'gone.jpg'), '::/'], ['mdel', '-i', plain, '::/gone.jpg']):
    subprocess.run(args, check=True, env=env, stdout=subprocess.DEVNULL)
summary, files = analyze(plain)
equal((summary['deleted_dir'], [(f['folder'], f['deleted']) for f in files]), (ASKED, [(ASKED, True)]),
      'FAT32 without the folder: the name asked for')

# exFAT through exfat-fuse.
if not shutil.which('mount.exfat-fuse') or not shutil.which('mkfs.exfat') or not os.path.exists('/dev/fuse') \
        or os.geteuid() != 0:
    skip_part('exFAT needs exfat-fuse, /dev/fuse and root')
else:
    exfat = os.path.join(w, 'exfat.img')
    run('truncate', '-s', '32M', exfat)
    run('mkfs.exfat', exfat)
    with exfat_mounted(exfat, loop_device) as mnt:
        os.mkdir(os.path.join(mnt, ASKED))
        put(os.path.join(mnt, ASKED), LIVE)
        put(mnt, GONE)
        os.remove(os.path.join(mnt, 'gone.jpg'))
    check_volume('exFAT', exfat, f'{ASKED} (2)')

# NTFS through ntfs-3g.
if not os.path.exists('/dev/fuse') or not shutil.which('ntfs-3g') or os.geteuid() != 0:
    skip_part('NTFS needs ntfs-3g, /dev/fuse and root')
else:
    ntfs = os.path.join(w, 'ntfs.img')
    run('truncate', '-s', '16M', ntfs)
    run('mkntfs', '-F', '-Q', '-q', ntfs)
    with ntfs_mounted(ntfs) as mnt:
        os.mkdir(os.path.join(mnt, ASKED))
        put(os.path.join(mnt, ASKED), LIVE)
        put(mnt, GONE)
        os.remove(os.path.join(mnt, 'gone.jpg'))
    check_volume('NTFS', ntfs, f'{ASKED} (2)')
finish()
