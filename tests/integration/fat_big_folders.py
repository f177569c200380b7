# timeout: 240
"""Folders at and past the size their format allows: a FAT folder ends at 65,536 entries (2 MiB),
an exFAT folder may grow to 256 MiB. Each volume is made by mkfs.vfat or mkfs.exfat and its large
folder written straight into it (through mtools or exfat-fuse that many files take minutes),
then listed by dm-inspect against The Sleuth Kit's fls and analysed through dm-cmd. A folder that
goes on past its format's limit is listed to the limit and counted incomplete, in the listing and
in the analysis summary."""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'lib'))
from fat_compare import *  # noqa: E402

sys.path.insert(0, os.path.join(SOURCE, 'tests', 'fixtures'))
import exfat_builder  # noqa: E402

need_tools('mkfs.vfat', 'mkfs.exfat', 'fls')
w = workdir()
FAT_LIMIT = 65536


def fat32_with_folder(img, entries):
    """A FAT32 volume of 512-byte clusters whose folder BIG holds entries 32-byte entries ("." and
    ".." first, then files F0000002.TXT on, all empty), in a chain of just as many clusters."""
    run('mkfs.vfat', '-C', '-F', '32', '-s', '1', '--invariant', img, 40 * 1024)
    with open(img, 'r+b') as f:
        boot = f.read(512)
        bps, spc, reserved, fats = struct.unpack_from('<HBHB', boot, 11)
        fat_sectors, root = struct.unpack_from('<I4xI', boot, 36)
        data = (reserved + fats * fat_sectors) * bps
        cluster = bps * spc
        first = root + 1
        count = -(-entries * 32 // cluster)
        chain = b''.join(struct.pack('<I', first + k + 1 if k + 1 < count else 0x0FFFFFFF) for k in range(count))
        for n in range(fats):
            f.seek((reserved + n * fat_sectors) * bps + first * 4)
            f.write(chain)

        def entry(name11, attr, start):
            return struct.pack('<11sB8xHHHHI', name11, attr, start >> 16, 0, 0x5821, start & 0xFFFF, 0)

        f.seek(data + (root - 2) * cluster)
        f.write(entry(b'BIG        ', 0x10, first))
        folder = entry(b'.          ', 0x10, first) + entry(b'..         ', 0x10, 0)
        folder += b''.join(entry(b'F%07dTXT' % i, 0x20, 0) for i in range(2, entries))
        f.seek(data + (first - 2) * cluster)
        f.write(folder)


def exfat_with_folder(img, files):
    exfat_builder.make_volume(img, 32)
    exfat_builder.add_folder(img, 'DCIM', [(f'IMG_{i:05d}.JPG', b'photo %d\n' % i) for i in range(files)])


def analysis_of(img):
    out = dm_cmd({'cmd': 'analyze', 'args': {'image': img, 'deletedDir': 'DELETED', 'orphansDir': 'ORPHANS'},
                  'id': 0})
    return next(l['reply'] for l in out if l.get('id') == 0)


# name, builder, files in the big folder as the format allows them, of which listed, incomplete
CASES = [
    ('exFAT folder of 30,000 files', lambda img: exfat_with_folder(img, 30000), 30000, 30000, 0),
    ('FAT32 folder of 65,536 entries', lambda img: fat32_with_folder(img, FAT_LIMIT), FAT_LIMIT - 2,
     FAT_LIMIT - 2, 0),
    ('FAT32 folder going on past 65,536 entries', lambda img: fat32_with_folder(img, FAT_LIMIT + 40), FAT_LIMIT + 38,
     FAT_LIMIT - 2, 1),
]

for name, build, made, listed, incomplete in CASES:
    img = os.path.join(w, 'card.img')
    if os.path.exists(img):
        os.remove(img)
    build(img)
    head, ours = our_listing(img)
    tsk, _ = fls_listing(img)
    files = {k for k in ours if k[0] == 'r'}
    tsk_files = {k for k in tsk if k[0] == 'r'}
    equal(len(tsk_files), made, f'{name}: fls lists every file written')
    equal(len(files), listed, f'{name}: files listed')
    equal(head.get('incomplete'), incomplete, f'{name}: incomplete in the listing')
    equal(sorted(files - tsk_files), [], f'{name}: listed by us, not by fls')
    if listed == made:
        equal(sorted(set(tsk) - set(ours)), [], f'{name}: listed by fls, not by us')
    else:
        # What fls lists beyond ours is what lies past the limit, and only that.
        past = sorted(int(k[2][-11:-4]) for k in tsk_files - files)
        equal((past[0], past[-1], len(past)), (FAT_LIMIT, made + 1, made - listed), f'{name}: the entries cut')
    every = sorted(files)
    for key in (every[0], every[len(every) // 2], every[-1]):  # each cat lists the volume again
        row = ours[key]
        want = run('icat', img, tsk[key]).stdout
        equal(run(DM_INSPECT, 'cat', img, head['volume'], row['id']).stdout, want, f'{name}: {key[2]} equals icat')
    summary = analysis_of(img)
    equal((summary['files'], [v['incomplete'] for v in summary['volumes']]), (listed, [incomplete]),
          f'{name}: the analysis counts the files and the cut folder')

finish()
