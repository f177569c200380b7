# timeout: 300
"""Partition tables made by sfdisk, sgdisk and the mkfs tools, checked against mmls."""
import os
from common import *

need_tools('sfdisk', 'sgdisk', 'mkfs.vfat', 'mkntfs', 'mkfs.exfat', 'mmls')
w = workdir()


def kinds(rows):
    return [(r['number'], r['start'], r['len'], r['fs'], r['scheme']) for r in rows]


# MBR: primary FAT12, extended chain of three logicals (FAT32, exFAT, unformatted), primary NTFS.
mbr = os.path.join(w, 'mbr.img')
run('truncate', '-s', '160M', mbr)
run('sfdisk', '-q', 'mbr.img', input=b'''label: dos
unit: sectors
mbr.img1 : start=2048, size=16384, type=1
mbr.img2 : start=18432, size=204800, type=f
mbr.img3 : start=223232, size=49152, type=7
mbr.img5 : size=40MiB, type=c
mbr.img6 : size=16MiB, type=7
mbr.img7 : size=8MiB, type=83
''', cwd=w)
run('mkfs.vfat', '-F', '12', '--offset=2048', '--invariant', mbr, '8192')
ntfs = os.path.join(w, 'p.ntfs')
run('truncate', '-s', '24M', ntfs)
run('mkntfs', '-F', '-Q', '-q', '-p', '223232', '-H', '255', '-S', '63', ntfs)
run('dd', f'if={ntfs}', f'of={mbr}', 'bs=512', 'seek=223232', 'conv=notrunc', 'status=none')
rows = inspect('partitions', mbr)
logical = [r for r in rows if r['number'] in (2, 3, 4)]
# logicals are formatted once their starts are known
run('mkfs.vfat', '-F', '32', '-s', '1', f'--offset={logical[0]["start"] // 512}', '--invariant', mbr,
    str(logical[0]['len'] // 1024))
ex = os.path.join(w, 'l.exfat')
run('truncate', '-s', str(logical[1]['len']), ex)
run('mkfs.exfat', ex)
run('dd', f'if={ex}', f'of={mbr}', 'bs=512', f'seek={logical[1]["start"] // 512}', 'conv=notrunc', 'status=none')
rows = inspect('partitions', mbr)
equal([r['number'] for r in rows], [1, 2, 3, 4, 5], 'MBR numbering: primary, three logicals, primary')
equal([r['fs'] for r in rows], ['FAT12/16', 'FAT32', 'exFAT', 'unknown', 'NTFS'], 'MBR kinds')
equal({r['scheme'] for r in rows}, {'mbr'}, 'MBR scheme')
equal(sorted((r['start'], r['len']) for r in rows), sorted(mmls(mbr)), 'MBR starts and lengths against mmls')

# The same table with the last link record pointing back at the one before it (and, second, at
# itself): each logical volume is listed once and the primary after the chain keeps its number.
sound = rows
ext = 18432 * 512
with open(mbr, 'rb') as f:
    f.seek(ext)
    ebr1 = f.read(512)
    link2 = int.from_bytes(ebr1[470:474], 'little')
    f.seek(ext + link2 * 512)
    link3 = int.from_bytes(f.read(512)[470:474], 'little')
for what, target in [('back to the one before', link2), ('to itself', link3)]:
    looped = patched_copy(mbr, os.path.join(w, 'loop.img'),
                          (ext + link3 * 512 + 466, b'\x05'), (ext + link3 * 512 + 470, target.to_bytes(4, 'little')))
    equal(inspect('partitions', looped), sound, f'MBR chain whose last link points {what}')

# GPT with a gap in the slots (1, 3 and 6 used).
gpt = os.path.join(w, 'gpt.img')
run('truncate', '-s', '64M', gpt)
run('sgdisk', '-n', '1:2048:+8M', '-n', '3:0:+16M', '-n', '6:0:+4M', gpt)
run('mkfs.vfat', '-F', '16', '-s', '1', '--offset=2048', '--invariant', gpt, '8192')
rows = inspect('partitions', gpt)
equal([r['number'] for r in rows], [1, 3, 6], 'GPT slot numbers')
equal([r['fs'] for r in rows], ['FAT12/16', 'unknown', 'unknown'], 'GPT kinds')
equal({r['scheme'] for r in rows}, {'gpt'}, 'GPT scheme')
equal(sorted((r['start'], r['len']) for r in rows), sorted(mmls(gpt)), 'GPT starts and lengths against mmls')

# Whole-source volumes, and their backup boot sectors when the first sector is gone.
cases = [
    ('fat32', ['mkfs.vfat', '-F', '32', '-s', '1', '-C'], 'FAT32'),
    ('fat16', ['mkfs.vfat', '-F', '16', '-C'], 'FAT12/16'),
    ('ntfs', ['mkntfs', '-F', '-Q', '-q'], 'NTFS'),
    ('exfat', ['mkfs.exfat'], 'exFAT'),
]
for name, cmd, fs in cases:
    img = os.path.join(w, name + '.img')
    size_kib = 48 * 1024
    if cmd[-1] == '-C':
        run(*cmd, img, str(size_kib))
    else:
        run('truncate', '-s', f'{size_kib}K', img)
        run(*cmd, img)
    rows = inspect('partitions', img)
    equal(kinds(rows), [(1, 0, size_kib * 1024, fs, 'whole')], f'whole {name}')
    with open(img, 'r+b') as f:
        f.write(bytes(512))
    rows = inspect('partitions', img)
    # FAT16 keeps no backup boot sector: nothing is found once its first sector is gone.
    want = [] if name == 'fat16' else [(1, 0, size_kib * 1024, fs, 'whole')]
    equal(kinds(rows), want, f'{name} with its first sector zeroed')

finish()
