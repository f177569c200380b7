# timeout: 300
"""NTFS records that claim more than their volume holds: a file whose $DATA real size is 2^63
with a few clusters allocated is cut to those clusters and counted incomplete; an $MFT whose
first run claims 2^40 clusters is read as far as the volume goes."""
import os
import struct
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'lib'))
from ntfs_compare import *  # noqa: E402

need_tools('mkntfs', 'ntfs-3g', 'setfattr')
if not os.path.exists('/dev/fuse'):
    skip('no /dev/fuse')
need_root()
w = workdir()
img = os.path.join(w, 'ntfs.img')
run(os.path.join(SOURCE, 'tests', 'fixtures', 'make_ntfs.sh'), img, '16')
with open(img, 'rb') as f:
    boot = f.read(512)
cluster = struct.unpack_from('<H', boot, 11)[0] * boot[13]
mft_offset = struct.unpack_from('<Q', boot, 48)[0] * cluster
RECORD = 1024


def record_bytes(image, r):
    """Record r as it lies on disk (the $MFT's first run holds the records used here)."""
    with open(image, 'rb') as f:
        f.seek(mft_offset + r * RECORD)
        return f.read(RECORD)


def data_attribute(rec):
    """Offset in the record of the unnamed non-resident $DATA attribute."""
    p = struct.unpack_from('<H', rec, 20)[0]
    while p + 16 <= len(rec):
        kind, length = struct.unpack_from('<II', rec, p)
        if kind == 0xFFFFFFFF or length < 16:
            break
        if kind == 0x80 and rec[p + 9] == 0 and rec[p + 8] == 1:
            return p
        p += length
    raise RuntimeError('no non-resident $DATA')


def patch_record(image, out, r, at, data):
    """A copy of image whose record r holds data at `at` as read after the fixup: bytes that
    fall on a stride end go to the update sequence array instead."""
    rec = record_bytes(image, r)
    usa = struct.unpack_from('<H', rec, 4)[0]
    patches = []
    for i, b in enumerate(data):
        p = at + i
        q = mft_offset + r * RECORD + (usa + 2 + 2 * (p // 512) + p % 512 - 510 if p % 512 >= 510 else p)
        patches.append((q, bytes([b])))
    return patched_copy(image, out, *patches)


good = inspect('list', img)
by_path = {tuple(e['path']): e for e in good[1:] if 'path' in e}
report = by_path[('docs', 'report.txt')]
want = run(DM_INSPECT, 'cat', img, '1', report['id']).stdout
rec = record_bytes(img, report['id'])
attr = data_attribute(rec)
runs_clusters = 0
lst = rec[attr + struct.unpack_from('<H', rec, attr + 32)[0]:]
while lst and lst[0]:
    n = lst[0] & 0x0F
    runs_clusters += int.from_bytes(lst[1:1 + n], 'little')
    lst = lst[1 + n + (lst[0] >> 4):]
allocated = runs_clusters * cluster
check(len(want) < allocated, 'report.txt leaves room in its last cluster')

huge = patch_record(img, os.path.join(w, 'huge.img'), report['id'], attr + 48, struct.pack('<Q', 1 << 63))
lines = inspect('list', huge)
equal(lines[0]['incomplete'], good[0]['incomplete'] + 1, '2^63 bytes: the file counts as incomplete')
changed = [(g, b) for g, b in zip(good[1:], lines[1:]) if g != b]
equal([g['id'] for g, _ in changed], [report['id']], '2^63 bytes: only that file lists differently')
size = changed[0][1]['size'] if changed else None
equal(size, allocated, '2^63 bytes: cut to its allocated clusters')
if size == allocated:  # else cat would deliver 2^63 bytes
    got = run(DM_INSPECT, 'cat', huge, '1', report['id']).stdout
    equal(len(got), allocated, '2^63 bytes: cat delivers the allocated bytes')
    check(got[:len(want)] == want and got[len(want):] == bytes(allocated - len(want)),
          '2^63 bytes: the file bytes first, then zeros')
    # The save reads the same bounded entry: it ends, and writes what cat delivers.
    dest = os.path.join(w, 'saved')
    out = dm_cmd(call_line('analyze', {'image': huge, 'deletedDir': 'DELETED', 'orphansDir': 'ORPHANS'}, id=0),
                 call_line('select', {'folder': '', 'ids': [], 'on': True}, id=1),
                 call_line('save', {'dest': dest, 'partitionDir': 'P{n}'}, id=2))
    reply = [l for l in out if l.get('id') == 2][0].get('reply', {})
    equal((reply.get('errors'), reply.get('disk_full')), (0, False), '2^63 bytes: the save ends without errors')
    with open(os.path.join(dest, 'docs', 'report.txt'), 'rb') as f:
        equal(f.read(), got, '2^63 bytes: the saved file is what cat delivers')

# The $MFT's first run claiming 2^40 clusters at the same place: what the records there say is
# listed as before. Runs after it can no longer be placed and are dropped.
rec0 = record_bytes(img, 0)
attr0 = data_attribute(rec0)
runs_at = attr0 + struct.unpack_from('<H', rec0, attr0 + 32)[0]
head = rec0[runs_at]
offset_size = head >> 4
lcn = rec0[runs_at + 1 + (head & 0x0F):runs_at + 1 + (head & 0x0F) + offset_size]
first_run_records = int.from_bytes(rec0[runs_at + 1:runs_at + 1 + (head & 0x0F)], 'little') * cluster // RECORD
claim = bytes([0x06 | offset_size << 4]) + (1 << 40).to_bytes(6, 'little') + lcn + b'\0'
check(runs_at + len(claim) <= attr0 + struct.unpack_from('<I', rec0, attr0 + 4)[0], 'the new run list fits')
big_run = patch_record(img, os.path.join(w, 'mftrun.img'), 0, runs_at, claim)
lines = inspect('list', big_run)
check(lines[0].get('fs') == 'NTFS' and 'unsupported' not in lines[0], '$MFT run of 2^40 clusters: the volume opens')
# A folder whose record lay in a later run is gone, so its files may become orphans: the
# records themselves are compared, by number, size and time.
record = lambda e: (e['id'], e['size'], e['mtime'])
kept = {record(e) for e in good[1:] if 'id' in e and e['id'] < first_run_records}
check(len(kept) > 100, 'files whose records lie in the first run')
equal(sorted(kept - {record(e) for e in lines[1:] if 'id' in e}), [],
      '$MFT run of 2^40 clusters: the records of its first run are listed')
finish()
