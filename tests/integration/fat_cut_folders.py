# timeout: 300
"""Folders cut short. An exFAT folder of 600 files written through exfat-fuse (its clusters
interleaved with the files', so that the FAT chains them) is broken at its 10th cluster in each
way a card breaks: an end mark, a bad mark, a free cluster, a loop back to its start, a cluster
pointing to itself, a cluster past the volume, and the image cut there. A folder that keeps no
FAT chain, made with the project's exFAT builder, runs past the volume's last cluster. A FAT32
folder written by mtools has its chain end on a bad, free or out-of-range cluster, or on an end
mark. Each time the files of the unbroken prefix are listed in the folder, and the folder counts
once as incomplete, in the listing and in the analysis summary; a sound end counts nothing. The
folder's clusters that the broken chain no longer reaches are still allocated: where they start
with whole entry sets they are found by their content under the orphans folder, each of their
files once and none of the prefix's again."""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'lib'))
from fat_compare import *  # noqa: E402

sys.path.insert(0, os.path.join(SOURCE, 'tests', 'fixtures'))
import exfat_builder  # noqa: E402
from fat_images import exfat_mounted  # noqa: E402

need_tools('mkfs.exfat', 'mount.exfat-fuse', 'mkfs.vfat', 'mcopy', 'fls')
w = workdir()
FILES = 600
CUT_AT = 10  # the folder's clusters kept
# 22 units: a file and its stream take two entries, the name two more; 32 sets to a 4 KiB cluster.
NAMES = [f'holiday photo {i:04d}.jpg' for i in range(FILES)]


def copy(src, dst):
    with open(src, 'rb') as a, open(dst, 'wb') as b:
        b.write(a.read())


def listed_files(img):
    head, rows = our_listing(img)
    return head, {k[2] for k in rows if k[0] == 'r'}


def incomplete_in_analysis(img):
    out = dm_cmd({'cmd': 'analyze', 'args': {'image': img, 'deletedDir': 'DELETED', 'orphansDir': 'ORPHANS'},
                  'id': 0})
    return [v['incomplete'] for v in next(l['reply'] for l in out if l.get('id') == 0)['volumes']]


def check_cut(name, img, want_files, want_incomplete):
    head, listed = listed_files(img)
    files = {f for f in listed if not f.startswith('ORPHANS/')}
    found = [f.rsplit('/', 1)[-1] for f in listed if f.startswith('ORPHANS/')]
    kept_names = {f.rsplit('/', 1)[-1] for f in want_files}
    equal(sorted(n for n in found if n in kept_names or found.count(n) > 1), [],
          f'{name}: what the orphans folder holds is no file of the prefix again')
    equal(head.get('incomplete'), want_incomplete, f'{name}: incomplete in the listing')
    equal(len(files), len(want_files), f'{name}: files listed')
    equal(sorted(files ^ want_files), [], f'{name}: files listed against those of the unbroken prefix')
    equal(incomplete_in_analysis(img), [want_incomplete], f'{name}: incomplete in the analysis summary')


# ---- exFAT ----

class ExFat:
    """What a test needs of an exFAT image: its FAT, and the folder DCIM's entry set in the root."""

    def __init__(self, img):
        self.v = exfat_builder.Volume(img)
        with open(img, 'rb') as f:
            f.seek(self.v.fat_offset * self.v.sector)
            self.fat = f.read((self.v.cluster_count + 2) * 4)
        root = self.v.read_cluster(self.v.root)
        off = next(o for o in range(0, len(root), 32) if root[o] == 0x85 and
                   root[o + 64 + 2:o + 64 + 10] == 'DCIM'.encode('utf-16-le'))
        self.flags = root[off + 33]
        self.length, = struct.unpack_from('<Q', root, off + 56)
        self.first, = struct.unpack_from('<I', root, off + 52)

    def next(self, c):
        return struct.unpack_from('<I', self.fat, 4 * c)[0]

    def chain(self):
        cs = [self.first]
        while len(cs) * self.v.cluster < self.length:
            cs.append(cs[-1] + 1 if self.flags & 0x02 else self.next(cs[-1]))
        return cs


def sets_in(data):
    """Names of the live entry sets that lie whole in data (a folder's first bytes)."""
    names, off = set(), 0
    while off + 32 <= len(data) and data[off] != 0:
        count = data[off + 1] + 1
        if data[off] == 0x85 and off + 32 * count <= len(data):
            units = data[off + 35]
            name = b''.join(data[off + 32 * k + 2:off + 32 * k + 32] for k in range(2, count))
            names.add('DCIM/' + name[:2 * units].decode('utf-16-le'))
            off += 32 * count
        else:
            off += 32
    return names


def exfat_chained(img):
    run('truncate', '-s', '16M', img)
    run('mkfs.exfat', '-c', '4096', '-L', 'CARD', img)
    with exfat_mounted(img, loop_device) as mnt:
        os.mkdir(os.path.join(mnt, 'DCIM'))
        for i, n in enumerate(NAMES):
            with open(os.path.join(mnt, 'DCIM', n), 'wb') as f:
                f.write(b'photo %d\n' % i)
        os.sync()


whole = os.path.join(w, 'whole.img')
exfat_chained(whole)
card = ExFat(whole)
check(not card.flags & 0x02, 'exFAT: the folder is chained by the FAT')
clusters = card.chain()
check(len(clusters) > CUT_AT and clusters != list(range(clusters[0], clusters[0] + len(clusters))),
      f'exFAT: the folder\'s chain jumps ({len(clusters)} clusters)')
head, every = listed_files(whole)
equal((len(every), head.get('incomplete')), (FILES, 0), 'exFAT unbroken: every file, nothing incomplete')
tsk, _ = fls_listing(whole)
equal(sorted(every ^ {k[2] for k in tsk if k[0] == 'r'}), [], 'exFAT unbroken: the files fls lists')
with open(whole, 'rb') as f:
    prefix = b''
    for c in clusters[:CUT_AT]:
        f.seek(card.v.offset_of(c))
        prefix += f.read(card.v.cluster)
kept = sets_in(prefix)
check(0 < len(kept) < FILES, f'exFAT: the first {CUT_AT} clusters hold part of the folder ({len(kept)} files)')

tenth = clusters[CUT_AT - 1]
EXFAT_BREAKS = [
    ('an end mark', 0xFFFFFFFF),
    ('a bad mark', 0xFFFFFFF7),
    ('a free cluster', 0),
    ('a loop back to the folder\'s start', clusters[0]),
    ('a cluster pointing to itself', tenth),
    ('a cluster past the volume', card.v.cluster_count + 2),
]
for name, value in EXFAT_BREAKS:
    img = os.path.join(w, 'broken.img')
    copy(whole, img)
    with open(img, 'r+b') as f:
        f.seek(card.v.fat_offset * card.v.sector + 4 * tenth)
        f.write(struct.pack('<I', value))
    check_cut(f'exFAT, its 10th cluster followed by {name}', img, kept, 1)

img = os.path.join(w, 'broken.img')
copy(whole, img)
os.truncate(img, card.v.offset_of(tenth) + card.v.cluster)
check(max(clusters[CUT_AT:]) > tenth, 'exFAT: the clusters past the 10th lie past it in the image')
check_cut('exFAT, the image cut after the 10th cluster', img, kept, 1)

# A folder that keeps no FAT chain, whose length runs past the volume's last cluster: only its
# first 10 clusters lie in the volume.
img = os.path.join(w, 'contiguous.img')
exfat_builder.make_volume(img, 16, 4096)
v = exfat_builder.Volume(img)
listing = b''.join(exfat_builder.entry_set(n, 0x20, 0, 0) for n in NAMES)
first = v.cluster_count + 2 - CUT_AT
with open(img, 'r+b') as f:
    f.seek(v.offset_of(first))
    f.write(listing[:CUT_AT * v.cluster])
for c in range(first - 2, v.cluster_count):
    v.bitmap[c // 8] |= 1 << (c % 8)
v.write_bitmap()
v.add_to_root(exfat_builder.entry_set('DCIM', 0x10, first, -(-len(listing) // v.cluster) * v.cluster))
check_cut('exFAT, a folder with no FAT chain running past the volume', img, sets_in(listing[:CUT_AT * v.cluster]), 1)

# ---- FAT32 ----

fat = os.path.join(w, 'fat32.img')
run('mkfs.vfat', '-C', '-F', '32', '-s', '1', '--invariant', fat, 40 * 1024)
src = os.path.join(w, 'DCIM')
os.mkdir(src)
for i, n in enumerate(NAMES):
    with open(os.path.join(src, n), 'wb') as f:
        f.write(b'photo %d\n' % i)
run('mcopy', '-s', '-i', fat, src, '::/')
with open(fat, 'rb') as f:
    boot = f.read(512)
    bps, spc, reserved, fats = struct.unpack_from('<HBHB', boot, 11)
    total, fat_sectors, root = struct.unpack_from('<II4xI', boot, 32)
    cluster = bps * spc
    data = (reserved + fats * fat_sectors) * bps
    f.seek(data + (root - 2) * cluster)
    root_dir = f.read(cluster)
    at = next(o for o in range(0, cluster, 32) if root_dir[o:o + 11] == b'DCIM       ')
    hi, lo = struct.unpack_from('<H4xH', root_dir, at + 20)
    chain = [hi << 16 | lo]
    while True:
        f.seek(reserved * bps + 4 * chain[-1])
        n = struct.unpack('<I', f.read(4))[0] & 0x0FFFFFFF
        if n >= 0x0FFFFFF8:
            break
        chain.append(n)
fat32_clusters = (total - reserved - fats * fat_sectors) // spc
head, every = listed_files(fat)
equal((len(every), head.get('incomplete')), (FILES, 0), 'FAT32 unbroken: every file, nothing incomplete')
check(len(chain) > CUT_AT, f'FAT32: the folder takes {len(chain)} clusters')


def fat32_broken(value):
    img = os.path.join(w, 'fat32_broken.img')
    copy(fat, img)
    with open(img, 'r+b') as f:
        for k in range(fats):
            f.seek((reserved + k * fat_sectors) * bps + 4 * chain[CUT_AT - 1])
            f.write(struct.pack('<I', value))
    return img


# A FAT folder records no length: the prefix is what an end mark at its 10th cluster leaves.
_, kept = listed_files(fat32_broken(0x0FFFFFFF))
check(0 < len(kept) < FILES and kept < every, f'FAT32: the first {CUT_AT} clusters hold part of the folder '
      f'({len(kept)} files)')
FAT_BREAKS = [
    ('an end mark', 0x0FFFFFFF, 0),
    ('a bad mark', 0x0FFFFFF7, 1),
    ('a free cluster', 0, 1),
    ('a cluster past the volume', fat32_clusters + 2, 1),
    ('a loop back to the folder\'s start', chain[0], 1),
]
for name, value, incomplete in FAT_BREAKS:
    check_cut(f'FAT32, its 10th cluster followed by {name}', fat32_broken(value), kept, incomplete)

finish()
