# timeout: 600
"""Volumes behind unread sectors. Disks made by sfdisk and sgdisk hold FAT32 (mtools), exFAT
(exfat-fuse) and NTFS (ntfscp) volumes of named photos; sectors are zeroed and a mapfile marks
them bad ("-"), as a copy of a failing disk leaves them: sector 0 of an MBR disk, a volume's boot
sector, the primary GPT. Each time dm-cmd's analysis finds the volume, names the backup it used,
lists every file fls lists (with -o at the volume's start, where the table is lost) and saves
every photo with its bytes. The same disks without holes give the volumes they always gave.
ext4, btrfs and XFS partitions are named by their signatures, in the table and in the search."""
import os
import shutil
import sys
from common import *

sys.path.insert(0, os.path.join(SOURCE, 'tests', 'fixtures'))
from fat_images import exfat_mounted  # noqa: E402

need_tools('sfdisk', 'sgdisk', 'mkfs.vfat', 'mcopy', 'mmd', 'mkntfs', 'ntfscp', 'mkfs.exfat', 'fls', 'mkfs.ext4')
w = workdir()
MIB = 1 << 20
NAMES = [f'photo {i:02d}.jpg' for i in range(24)]


def payload(i):
    return bytes((j * (i + 3) + j // 5) & 0xFF for j in range(3000 + 97 * i))


for i, n in enumerate(NAMES):
    with open(os.path.join(w, n), 'wb') as f:
        f.write(payload(i))


def fat32_volume(path, size):
    run('truncate', '-s', size, path)
    run('mkfs.vfat', '-F', '32', '-s', '1', '--invariant', path)
    run('mmd', '-i', path, '::DCIM')
    run('mcopy', '-i', path, *[os.path.join(w, n) for n in NAMES[:12]], '::DCIM')
    run('mcopy', '-i', path, *[os.path.join(w, n) for n in NAMES[12:]], '::')


def exfat_volume(path, size):
    run('truncate', '-s', size, path)
    run('mkfs.exfat', path)
    with exfat_mounted(path, loop_device) as mnt:
        os.makedirs(os.path.join(mnt, 'DCIM'))
        for i, n in enumerate(NAMES):
            with open(os.path.join(mnt, 'DCIM' if i < 12 else '', n), 'wb') as f:
                f.write(payload(i))


def ntfs_volume(path, size, start_sector):
    run('truncate', '-s', size, path)
    run('mkntfs', '-F', '-Q', '-q', '-p', start_sector, '-H', '255', '-S', '63', path)
    for n in NAMES:
        run('ntfscp', '-f', path, os.path.join(w, n), n)


def other_volume(kind):
    def make(path, size):
        run('truncate', '-s', size, path)
        if kind == 'ext4':
            run('mkfs.ext4', '-q', '-F', path)
        elif kind == 'btrfs':
            run('mkfs.btrfs', '-q', '-f', path)
        else:
            run('mkfs.xfs', '-q', '-f', path)
    return make


def disk(name, size, label, parts):
    """An image of size bytes with a table (label "dos" or "gpt") holding parts, each (start
    sector, sectors, MBR type, builder of the volume or None)."""
    img = os.path.join(w, name + '.img')
    run('truncate', '-s', size, img)
    if label == 'dos':
        lines = ''.join(f'start={s}, size={n}, type={t}\n' for s, n, t, _ in parts)
        run('sfdisk', '-q', img, input=f'label: dos\nunit: sectors\n{lines}'.encode())
    else:
        args = []
        for i, (s, n, _, _) in enumerate(parts):
            args += ['-n', f'{i + 1}:{s}:{s + n - 1}']
        run('sgdisk', *args, img)
    for i, (s, n, _, make) in enumerate(parts):
        if make is None:
            continue
        vol = os.path.join(w, f'{name}.p{i}')
        if make is ntfs_volume:
            make(vol, n * 512, s)
        else:
            make(vol, n * 512)
        run('dd', f'if={vol}', f'of={img}', 'bs=1M', f'seek={s * 512}', 'oflag=seek_bytes', 'conv=notrunc,sparse',
            'status=none')
        os.remove(vol)
    return img


def with_holes(img, name, holes):
    """A copy of img whose sectors in holes (start sector, count) are zeroed and marked bad in
    its mapfile, as a copy of a failing disk leaves them."""
    out = os.path.join(w, name + '.img')
    run('cp', '--sparse=always', img, out)
    size = os.path.getsize(out)
    blocks, pos = [], 0
    with open(out, 'r+b') as f:
        for start, count in sorted(holes):
            f.seek(start * 512)
            f.write(bytes(count * 512))
            if start * 512 > pos:
                blocks.append((pos, start * 512 - pos, '+'))
            blocks.append((start * 512, count * 512, '-'))
            pos = (start + count) * 512
    if pos < size:
        blocks.append((pos, size - pos, '+'))
    with open(out + '.map', 'w') as m:
        m.write('# Mapfile\n0x00000000     +\n')
        for p, n, st in blocks:
            m.write(f'0x{p:08X}  0x{n:08X}  {st}\n')
    run('ddrescuelog', '-t', out + '.map')  # a mapfile GNU ddrescue reads back
    return out


def analysis(img, dest=None):
    """The analysis summary and, per volume key, the paths of its files as fls prints them;
    with dest, everything is saved there too, each volume in a folder P<number>."""
    calls = [{'cmd': 'analyze', 'args': {'image': img, 'deletedDir': 'DELETED', 'orphansDir': 'ORPHANS'}, 'id': 0}]
    for k in range(4):
        calls.append({'cmd': 'folder', 'args': {'key': str(k), 'kind': None, 'query': '.', 'limit': 1000},
                      'id': k + 1})
    if dest:
        calls += [call_line('select', {'folder': '', 'ids': [], 'on': True}, id=10),
                  call_line('save', {'dest': dest, 'partitionDir': 'P{n}'}, id=11)]
    out = dm_cmd(*calls)
    answers = {l['id']: l.get('reply', l.get('error')) for l in out if 'id' in l}
    summary = answers[0]
    files = {}
    for v in summary['volumes']:
        reply = answers[int(v['key']) + 1]
        files[v['key']] = {'/'.join(filter(None, [f['folder'], f['name']])) for f in reply['files']}
    return summary, files


def saved_photos(dest, number, alone):
    """{name: bytes equal to what was written} of the photos saved from volume number (into
    dest itself when it is the only volume)."""
    got = {}
    for root, _, names in os.walk(dest if alone else os.path.join(dest, f'P{number}')):
        for n in names:
            if n in NAMES:
                with open(os.path.join(root, n), 'rb') as f:
                    got[n] = f.read() == payload(NAMES.index(n))
    return got


def fls_files(img, sector):
    """Regular live files fls lists in the volume at sector, without the file system's own."""
    out = set()
    for line in run('fls', '-r', '-p', '-u', '-o', sector, img).stdout.decode().splitlines():
        kind, _, path = line.partition('\t')
        if kind.startswith('r/r') and not path.startswith('$') and ':' not in path:
            out.add(path)
    return out


size_fat = 90 * MIB // 512
mbr_fat = disk('mbr_fat32', 100 * MIB, 'dos', [(2048, size_fat, 'c', fat32_volume)])
mbr_exfat = disk('mbr_exfat', 100 * MIB, 'dos', [(2048, size_fat, '7', exfat_volume)])
mbr_ntfs = disk('mbr_ntfs', 100 * MIB, 'dos', [(2048, size_fat, '7', ntfs_volume)])
gpt_fat = disk('gpt_fat32', 100 * MIB, 'gpt', [(2048, 80 * MIB // 512, None, fat32_volume)])
# A FAT32 volume inside the searched first 64 MiB and an NTFS one past it.
two = disk('two', 200 * MIB, 'dos', [(2048, 48 * MIB // 512, 'c', fat32_volume),
                                     (100 * MIB // 512, 64 * MIB // 512, '7', ntfs_volume)])
others = [('ext4', other_volume('ext4'), 64)]
for kind, tool, mib in (('btrfs', 'mkfs.btrfs', 128), ('XFS', 'mkfs.xfs', 320)):
    if shutil.which(tool):
        others.append((kind, other_volume(kind.lower()), mib))
    else:
        print(f'{tool} not installed: {kind} is not checked')
layout, at = [(2048, 48 * MIB // 512, 'c', fat32_volume)], 50 * MIB // 512
for _, make, mib in others:
    layout.append((at, mib * MIB // 512, '83', make))
    at += (mib + 2) * MIB // 512
linux = disk('linux', at * 512 + 2 * MIB, 'dos', layout)

V1 = 2048
NTFS2 = 100 * MIB // 512
cases = [
    # name, disk, holes (start sector, count), [(number, fs, fallbacks, start sector)]
    ('MBR FAT32, sound', mbr_fat, [], [(1, 'FAT32', [], V1)]),
    ('MBR FAT32, sector 0 unread', mbr_fat, [(0, 1)], [(1, 'FAT32', [], V1)]),
    ('MBR FAT32, boot sector unread', mbr_fat, [(V1, 1)], [(1, 'FAT32', ['backup-boot-sector'], V1)]),
    ('MBR FAT32, sector 0 and boot sector unread', mbr_fat, [(0, 1), (V1, 1)],
     [(1, 'FAT32', ['backup-boot-sector'], V1)]),
    ('MBR exFAT, sound', mbr_exfat, [], [(1, 'exFAT', [], V1)]),
    ('MBR exFAT, boot sector unread', mbr_exfat, [(V1, 1)], [(1, 'exFAT', ['backup-boot-sector'], V1)]),
    ('MBR exFAT, sector 0 and boot sector unread', mbr_exfat, [(0, 1), (V1, 1)],
     [(1, 'exFAT', ['backup-boot-sector'], V1)]),
    ('MBR NTFS, sound', mbr_ntfs, [], [(1, 'NTFS', [], V1)]),
    ('MBR NTFS, boot sector unread', mbr_ntfs, [(V1, 1)], [(1, 'NTFS', ['backup-boot-sector'], V1)]),
    ('MBR NTFS, sector 0 and boot sector unread', mbr_ntfs, [(0, 1), (V1, 1)],
     [(1, 'NTFS', ['backup-boot-sector'], V1)]),
    ('GPT FAT32, sound', gpt_fat, [], [(1, 'FAT32', [], V1)]),
    ('GPT FAT32, primary header and entries unread', gpt_fat, [(1, 33)], [(1, 'FAT32', [], V1)]),
    ('GPT FAT32, whole GPT unread', gpt_fat, [(0, 34), (100 * MIB // 512 - 33, 33)], [(1, 'FAT32', [], V1)]),
    ('two volumes, sound', two, [], [(1, 'FAT32', [], V1), (2, 'NTFS', [], NTFS2)]),
    ('two volumes, sector 0 unread', two, [(0, 1)], [(1, 'FAT32', [], V1), (2, 'NTFS', [], NTFS2)]),
    ('two volumes, sector 0 and NTFS boot sector unread', two, [(0, 1), (NTFS2, 1)],
     [(1, 'FAT32', [], V1), (2, 'NTFS', ['backup-boot-sector'], NTFS2)]),
]
for name, img, holes, want in cases:
    path = with_holes(img, name.replace(' ', '_').replace(',', ''), holes) if holes else img
    dest = os.path.join(w, 'saved', name.replace(' ', '_').replace(',', ''))
    summary, files = analysis(path, dest)
    got = [(v['number'], v['fs'], v['fallbacks']) for v in summary['volumes']]
    equal(got, [(n, fs, fb) for n, fs, fb, _ in want], f'{name}: volumes')
    equal(summary['unsupported'], [], f'{name}: nothing unsupported')
    for v, (_, _, _, sector) in zip(summary['volumes'], want):
        expected = fls_files(img, sector)
        check(len(expected) >= len(NAMES), f'{name}: fls lists the photos of volume {v["number"]}')
        equal(sorted(expected - files[v['key']]), [], f'{name}: files fls lists in volume {v["number"]} are listed')
        equal(saved_photos(dest, v['number'], len(want) == 1), {n: True for n in NAMES},
              f'{name}: every photo of volume {v["number"]} saved with its bytes')

# Linux volumes are named, in the table and, with sector 0 unread, by the search.
summary, _ = analysis(linux)
want = [[i + 2, kind, mib * MIB] for i, (kind, _, mib) in enumerate(others)]
equal(summary['unsupported'], want, 'Linux volumes named by their signatures')
equal([v['fs'] for v in summary['volumes']], ['FAT32'], 'the FAT32 volume beside them')
summary, _ = analysis(with_holes(linux, 'linux_lost_table', [(0, 1)]))
equal([u[1] for u in summary['unsupported']], [kind for kind, _, _ in others],
      'Linux volumes named by the search with sector 0 unread')
equal([v['fs'] for v in summary['volumes']], ['FAT32'], 'the FAT32 volume found beside them by the search')

finish()
