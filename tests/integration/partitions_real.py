# timeout: 120
"""Partition tables made by Windows and other systems, checked against mmls."""
import gzip
import os
import shutil
import tarfile
from common import *

need_shared_fixtures()
need_tools('mmls')
w = workdir()


def unpacked(name):
    src = os.path.join(SHARED_FIXTURES, name)
    if name.endswith('.gz') and not name.endswith('.tgz'):
        dst = os.path.join(w, name[:-3])
        with gzip.open(src) as i, open(dst, 'wb') as o:
            shutil.copyfileobj(i, o)
        return dst
    if name.endswith('.tgz'):
        with tarfile.open(src) as t:
            member = next(m for m in t.getmembers() if m.isfile())
            t.extract(member, w)
            return os.path.join(w, member.name)
    return src


# image, expected (number, fs, scheme) rows; starts and lengths come from mmls
cases = {
    'gpt-512-3p.raw': [(1, 'unknown', 'gpt'), (2, 'unknown', 'gpt'), (3, 'unknown', 'gpt')],
    'mbr-512-p1e2.bin': [(1, 'unknown', 'mbr'), (2, 'unknown', 'mbr'), (3, 'unknown', 'mbr')],
    'mbr-512-p1e2_2.bin': [(1, 'unknown', 'mbr'), (2, 'unknown', 'mbr'), (3, 'unknown', 'mbr')],
    'dfvfs-tsk_volume_system.raw': [(1, 'unknown', 'mbr'), (2, 'unknown', 'mbr')],
    'mbr-win-512.raw.tgz': [(n, 'unknown', 'mbr') for n in range(1, 8)],
    'ntfs_index.raw.gz': [(1, 'NTFS', 'mbr')],
    'exfat_lin_part.raw.gz': [(1, 'exFAT', 'mbr')],
    'exfat_win.raw': [(1, 'exFAT', 'whole')],
    'win_exfat_7.raw': [(1, 'exFAT', 'whole')],
    'fat12.raw': [(1, 'FAT12/16', 'whole')],
    'fat16_moved.raw': [(1, 'FAT12/16', 'whole')],
    'fat32_small.raw': [(1, 'FAT32', 'whole')],
    'fat_deleted_dir_2.raw': [(1, 'FAT12/16', 'whole')],
    'fat_unusual_label.raw': [(1, 'FAT12/16', 'whole')],
    'ntfs3.raw.gz': [(1, 'NTFS', 'whole')],
    'fat_lfn_test.raw.gz': [(1, 'FAT32', 'whole')],
    'fat_deleted_dir.raw.gz': [(1, 'FAT32', 'whole')],
}
for name, want in cases.items():
    if not has_shared_fixture(name):
        continue
    img = unpacked(name)
    rows = inspect('partitions', img)
    equal([(r['number'], r['fs'], r['scheme']) for r in rows], want, name)
    if want and want[0][2] != 'whole':
        equal(sorted((r['start'], r['len']) for r in rows), sorted(mmls(img)), f'{name} against mmls')
    else:
        equal([(r['start'], r['len']) for r in rows], [(0, os.path.getsize(img))], f'{name} covers the image')

# Laid out for 4096-byte sectors: our tables count 512-byte LBAs, so the primary is found at an
# eighth of where mmls -b 4096 puts it, and the extended chain (whose records then lie elsewhere)
# yields nothing.
img = unpacked('mbr-4096-p1e1.bin')
rows = inspect('partitions', img)
m = mmls(img, 4096)
equal([(r['start'] * 8, r['len'] * 8) for r in rows], m[:1], 'mbr-4096: the primary, scaled, against mmls -b 4096')
finish()
