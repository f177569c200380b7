# timeout: 600
"""Folders of a copy whose sectors could not all be read. A card holds 300 photos with long
names in DCIM/100CANON (FAT32 and FAT16 by mtools, exFAT by exfat-fuse); sectors of its folders are
zeroed and its mapfile marks them "-", as a copy writes them. The analysis reads around each
hole: every file fls lists is listed, with fls's bytes (icat), a long name the hole cut under
its 8.3 name, and the folder is named once as not read whole. A folder whose entry was lost is
listed under the orphans folder with its files. A zeroed entry with no map hides nothing after
it, and counts nothing. The same cards whole list as they always did."""
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'lib'))
from fat_compare import *  # noqa: E402

sys.path.insert(0, os.path.join(SOURCE, 'tests', 'fixtures'))
from fat_images import exfat_mounted  # noqa: E402

need_tools('mkfs.vfat', 'mmd', 'mcopy', 'fls', 'icat', 'istat', 'ddrescuelog')
w = workdir()
PHOTOS = 300
NAMES = [f'Holiday photo {i:04d} at the lake.jpg' for i in range(PHOTOS)]
SECTOR = 512


def photo(i):
    return b'\xff\xd8\xff\xe0 photo %d\n' % i * (1 + i % 7)


def fat_card(img, bits='32', size='40M'):
    src = os.path.join(w, 'photos')
    os.makedirs(src, exist_ok=True)
    for i, n in enumerate(NAMES):
        with open(os.path.join(src, n), 'wb') as f:
            f.write(photo(i))
    run('truncate', '-s', size, img)
    run('mkfs.vfat', '-F', bits, '-s', '1', '-S', '512', '-n', 'CARD', img)
    run('mmd', '-i', img, '::/DCIM', '::/DCIM/100CANON')
    run('mcopy', '-i', img, *sorted(os.path.join(src, n) for n in NAMES), '::/DCIM/100CANON/')


def exfat_card(img):
    run('truncate', '-s', '16M', img)
    run('mkfs.exfat', '-c', '4096', '-L', 'CARD', img)
    with exfat_mounted(img, loop_device) as mnt:
        os.makedirs(os.path.join(mnt, 'DCIM', '100CANON'))
        for i, n in enumerate(NAMES):
            with open(os.path.join(mnt, 'DCIM', '100CANON', n), 'wb') as f:
                f.write(photo(i))
        os.sync()


def sectors_of(img, path):
    """The sectors of a folder, in order, as The Sleuth Kit's istat gives them ('' the root)."""
    inode = 2 if path == '' else next(v for (kind, _, p), v in fls_listing(img)[0].items() if kind == 'd' and p == path)
    lines = run('istat', img, inode).stdout.decode().splitlines()
    at = lines.index('Sectors:')
    return [int(s) for l in lines[at + 1:] for s in l.split()]


def damaged_copy(img, name, sectors, entries=(), with_map=True):
    """A copy of img with these sectors zeroed (and marked unread in its map when with_map) and
    these (sector, entry) 32-byte entries zeroed (never in the map: the disk holds the zeros)."""
    out = os.path.join(w, name + '.img')
    shutil.copyfile(img, out)
    size = os.path.getsize(out)
    with open(out, 'r+b') as f:
        for s in sectors:
            f.seek(s * SECTOR)
            f.write(bytes(SECTOR))
        for s, e in entries:
            f.seek(s * SECTOR + 32 * e)
            f.write(bytes(32))
    if with_map and sectors:
        blocks = blocks_around([(s * SECTOR, SECTOR) for s in sectors], size)
        with open(out + '.map', 'w') as f:
            f.write('# Mapfile\n0x0 +\n' + ''.join(f'{hex(p)} {hex(n)} {st}\n' for p, n, st in blocks))
        check(run('ddrescuelog', '-t', out + '.map').returncode == 0, f'{name}: ddrescuelog reads the map')
    return out


def analysis(img):
    """The volume's summary and {id: (folder, name, bytes)} of every photo, through dm-cmd: the
    bytes are those the save wrote."""
    args = {'image': img, 'deletedDir': 'DELETED', 'orphansDir': 'ORPHANS'}
    dest = os.path.join(w, 'saved-' + os.path.basename(img))
    shutil.rmtree(dest, ignore_errors=True)
    out = dm_cmd({'cmd': 'analyze', 'args': args, 'id': 0},
                 {'cmd': 'folder', 'args': {'key': '0', 'kind': None, 'query': '.', 'limit': 1000}, 'id': 1},
                 {'cmd': 'select', 'args': {'folder': '', 'ids': [], 'on': True}, 'id': 2},
                 {'cmd': 'save', 'args': {'dest': dest, 'partitionDir': 'P{n}'}, 'id': 3})
    replies = {l['id']: l.get('reply') for l in out if 'id' in l}
    check(replies.get(3) is not None, f'{img}: saved ({out[-1]})')
    listed = {}
    for f in replies[1]['files']:
        path = os.path.join(dest, *[c for c in f['folder'].split('/') if c], f['name'])
        data = open(path, 'rb').read() if os.path.isfile(path) else b''
        listed[f['id']] = (f['folder'], f['name'], data)
    return replies[0]['volumes'][0], listed


def check_case(name, img, incomplete_folders, folder_of=None, short_names=0, at_least=0):
    volume, listed = analysis(img)
    equal((volume['incomplete'], volume['incomplete_folders']), (len(incomplete_folders), incomplete_folders),
          f'{name}: the folders not read whole')
    by_bytes = {data: (folder, n) for folder, n, data in listed.values()}
    equal(len(by_bytes), len(listed), f'{name}: each file listed once')
    tsk, orphans = fls_listing(img)
    tsk_files = {p: inode for (kind, _, p), inode in tsk.items() if kind == 'r'}
    for path, inode in sorted(tsk_files.items()):
        data = run('icat', img, inode).stdout
        if data not in by_bytes:
            check(False, f'{name}: {path}, listed by fls, with its bytes')
            continue
        folder, got = by_bytes[data]
        base = path.rsplit('/', 1)[-1]
        # A long name the hole cut is partly there for fls, and ours falls back on the 8.3 name.
        check(got == base or ('~' in got and base not in NAMES), f'{name}: {path} listed as {got}')
    check(len(listed) >= max(len(tsk_files), at_least), f'{name}: {len(listed)} files, fls {len(tsk_files)}')
    want_folder = folder_of or 'DCIM/100CANON'
    for folder, n, data in listed.values():
        if n in NAMES:
            equal((folder, data), (want_folder, photo(NAMES.index(n))), f'{name}: {n}')
    equal(sum('~' in n for _, n, _ in listed.values()), short_names, f'{name}: files under their 8.3 names')
    return listed


# ---- FAT32, one sector a cluster: the folder's 76 sectors, the root's one ----
fat = os.path.join(w, 'fat32.img')
fat_card(fat)
canon = sectors_of(fat, 'DCIM/100CANON')
root = sectors_of(fat, '')[0]
equal(len(canon), 76, 'FAT32: the folder takes 76 sectors')
check_case('FAT32 whole', fat, [], at_least=PHOTOS)

# Sets of four entries start at entry 2 of the folder: each sector boundary cuts a name, whose
# 8.3 entry lies after it for the sector's last set.
FAT_CASES = [
    # name, zeroed sectors, zeroed (sector, entry) with no map, folders not read whole, 8.3 names, files
    ('FAT32, a hole in the middle of the folder', [canon[20]], [], ['DCIM/100CANON'], 1, PHOTOS - 4),
    ('FAT32, a hole at the folder\'s first sector', [canon[0]], [], ['DCIM/100CANON'], 1, PHOTOS - 4),
    ('FAT32, holes across long names', [canon[30], canon[31]], [], ['DCIM/100CANON'], 1, PHOTOS - 8),
    ('FAT32, a zeroed entry and no map', [], [(canon[40], 5)], [], 0, PHOTOS - 1),
]
for name, sectors, entries, cut, short, files in FAT_CASES:
    img = damaged_copy(fat, name.split(',')[1].strip().replace(' ', '_').replace('\'', ''), sectors, entries)
    check_case(name, img, cut, short_names=short, at_least=files)

# The root's one sector holds the only entry of DCIM: the folders are found by their "." and
# ".." entries, under the orphans folder, and the root counts as not read whole.
img = damaged_copy(fat, 'fat_root', [root])
dcim_cluster = sectors_of(fat, 'DCIM')[0] - root + 2
check_case('FAT32, the root folder\'s sector', img, [''], folder_of=f'ORPHANS/{dcim_cluster}/100CANON', at_least=PHOTOS)

# FAT16 keeps its root in a region of its own, before the clusters.
fat16 = os.path.join(w, 'fat16.img')
fat_card(fat16, '16', '20M')
root16 = sectors_of(fat16, '')
img = damaged_copy(fat16, 'fat16_root', [root16[0]])
dcim_cluster = sectors_of(fat16, 'DCIM')[0] - (root16[-1] + 1) + 2
check_case('FAT16, the root region\'s first sector', img, [''], folder_of=f'ORPHANS/{dcim_cluster}/100CANON', at_least=PHOTOS)

# ---- exFAT, 4 KiB clusters ----
if shutil.which('mkfs.exfat') and shutil.which('mount.exfat-fuse') and os.geteuid() == 0:
    ex = os.path.join(w, 'exfat.img')
    exfat_card(ex)
    canon = sectors_of(ex, 'DCIM/100CANON')
    dcim = sectors_of(ex, 'DCIM')
    check(len(canon) > 40, f'exFAT: the folder takes {len(canon)} sectors')
    check_case('exFAT whole', ex, [], at_least=PHOTOS)
    # A name of 34 units takes a set of 5 entries, which a sector boundary cuts most times.
    EXFAT_CASES = [
        ('exFAT, a hole in the middle of the folder', [canon[20]], [], ['DCIM/100CANON'], PHOTOS - 4),
        ('exFAT, a hole at the folder\'s first sector', [canon[0]], [], ['DCIM/100CANON'], PHOTOS - 4),
        ('exFAT, a zeroed entry set and no map', [], [(canon[10], 0)], [], PHOTOS - 1),
    ]
    for name, sectors, entries, cut, files in EXFAT_CASES:
        img = damaged_copy(ex, 'ex_' + name.split(',')[1].strip().replace(' ', '_').replace('\'', ''), sectors, entries)
        check_case(name, img, cut, at_least=files)
    # The sector of DCIM that holds 100CANON's entry set: the folder is found among the
    # allocated clusters no entry reached, with its files.
    img = damaged_copy(ex, 'ex_parent', [dcim[0]])
    volume, listed = analysis(img)
    folders = {folder for folder, _, _ in listed.values()}
    equal(len(folders), 1, f'exFAT, the parent folder\'s sector: one folder holds the photos ({folders})')
    folder = folders.pop()
    check(folder.startswith('ORPHANS/'), f'exFAT, the parent folder\'s sector: {folder} under the orphans folder')
    equal(sorted(n for _, n, _ in listed.values()), sorted(NAMES), 'exFAT, the parent folder\'s sector: every photo')
    equal(volume['incomplete_folders'], ['DCIM'], 'exFAT, the parent folder\'s sector: DCIM not read whole')
    # The root's first sector holds DCIM's set and the allocation bitmap's entry: the bitmap is
    # taken from where the formatter put it, and DCIM found in it with its subtree.
    img = damaged_copy(ex, 'ex_root', [sectors_of(ex, '')[0]])
    volume, listed = analysis(img)
    folders = {folder for folder, _, _ in listed.values()}
    check(len(folders) == 1 and folders.pop().endswith('/100CANON'), f'exFAT, the root folder\'s sector: {folders}')
    equal(sorted(n for _, n, _ in listed.values()), sorted(NAMES), 'exFAT, the root folder\'s sector: every photo')
    check(all(data == photo(NAMES.index(n)) for _, n, data in listed.values()), 'exFAT, the root folder\'s sector: their bytes')
    equal(volume['incomplete_folders'], [''], 'exFAT, the root folder\'s sector: the root not read whole')
else:
    print('note: exFAT cases need root, mkfs.exfat and exfat-fuse')

# exfatprogs' fsck test image of folders with entries after an unused one: every file fls lists.
if has_shared_fixture('exfatprogs-corrupt/unused-dentries.exfat.img.tar.xz'):
    d = os.path.join(w, 'unused')
    os.makedirs(d)
    run('tar', '-xJf', os.path.join(SHARED_FIXTURES, 'exfatprogs-corrupt', 'unused-dentries.exfat.img.tar.xz'), '-C', d)
    img = os.path.join(d, 'exfat.img')
    head, ours = our_listing(img)
    tsk, _ = fls_listing(img)
    missing = sorted(k for k in tsk if k not in ours and not k[2].startswith('$'))
    equal(missing[:5], [], f'unused-dentries: fls lists {len(tsk)}, all of them listed ({len(ours)})')
    equal(head['incomplete'], 0, 'unused-dentries: nothing incomplete without a map')

finish()
