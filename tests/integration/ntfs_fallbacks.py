# timeout: 300
"""Damaged NTFS volumes: a zeroed boot sector (its backup is used), a broken $MFT record 0 (the
$MFTMirr copy is used), both boot sectors gone (unsupported); the imaging priority areas of the
same volumes, and a volume inside an MBR partition."""
import os
import struct
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'lib'))
from ntfs_compare import *  # noqa: E402

need_tools('mkntfs', 'ntfs-3g', 'setfattr', 'fls', 'icat', 'istat', 'sfdisk')
if not os.path.exists('/dev/fuse'):
    skip('no /dev/fuse')
need_root()
w = workdir()
img = os.path.join(w, 'ntfs.img')
run(os.path.join(SOURCE, 'tests', 'fixtures', 'make_ntfs.sh'), img, '16')
size = os.path.getsize(img)
with open(img, 'rb') as f:
    boot = f.read(512)
cluster = struct.unpack_from('<H', boot, 11)[0] * boot[13]
mft_offset = struct.unpack_from('<Q', boot, 48)[0] * cluster


def damaged(name, *patches):
    return patched_copy(img, os.path.join(w, name), *patches)


good = inspect('list', img)
zero = b'\0' * 512
bad_stride = bytes([0xEE, 0xEE])
cases = [
    ('boot sector zeroed', [(0, zero)], ['backup-boot-sector']),
    ('record 0 broken', [(mft_offset + 510, bad_stride)], ['mft-mirror']),
    ('boot sector and record 0', [(0, zero), (mft_offset + 510, bad_stride)], ['backup-boot-sector', 'mft-mirror']),
]
for what, patches, fallbacks in cases:
    lines = inspect('list', damaged('d.img', *patches))
    equal(lines[0].get('fallbacks'), fallbacks, f'{what}: fallbacks')
    equal(lines[1:], good[1:], f'{what}: same listing as the intact volume')



def mft_clusters(image):
    """The clusters of $MFT's $DATA as istat lists them."""
    out = run('istat', image, '0').stdout.decode()
    clusters, on = set(), False
    for line in out.splitlines():
        if line.startswith('Type: '):
            on = line.startswith('Type: $DATA')
        elif on:
            clusters |= {int(c) for c in line.split() if c.isdigit()}
    return clusters


def mft_area_clusters(areas, start):
    got = set()
    for a in areas[4:]:
        got |= set(range((a['offset'] - start) // cluster, (a['offset'] - start + a['len']) // cluster))
    return got


want_clusters = mft_clusters(img)
check(len(want_clusters) > 0, 'istat lists the $MFT clusters')
for what, path in [('intact', img), ('boot sector zeroed', damaged('a1.img', (0, zero))),
                   ('record 0 broken', damaged('a2.img', (mft_offset + 510, bad_stride)))]:
    areas = inspect('areas', path)
    equal(areas[:4], [{'offset': 0, 'len': 1 << 20}, {'offset': size - (1 << 20), 'len': 1 << 20},
                      {'offset': 0, 'len': 65536}, {'offset': size - 4096, 'len': 4096}], f'areas {what}: ends')
    equal(mft_area_clusters(areas, 0), want_clusters, f'areas {what}: $MFT runs')
# Without either boot sector the bare volume is not even recognised: the disk ends only.
areas = inspect('areas', damaged('a3.img', (0, zero), (size - 512, zero)))
equal(len(areas), 2, 'areas without a boot sector: the disk ends only')

# The same volume inside an MBR partition at sector 2048.
mbr = os.path.join(w, 'mbr.img')
run('truncate', '-s', str(size + (2 << 20)), mbr)
run('sfdisk', '-q', mbr, input=f'label: dos\nstart=2048, size={size // 512}, type=7\n'.encode())
run('dd', f'if={img}', f'of={mbr}', 'bs=1M', 'seek=1', 'conv=notrunc', 'status=none')
lines = inspect('list', mbr)
check(lines[0].get('fs') == 'NTFS', 'partitioned volume opens')
listed = compare_listing(lines[1:], fls_rows(mbr, 2048), fls_times(mbr, 2048), 'MBR partition')
ids = [e['id'] for e in listed.values() if e['path'][-1] in ('fragmented.bin', 'lznt1.txt', 'sparse.bin', 'small.txt')]
equal(len(ids), 4, 'partitioned volume: sample files listed')
compare_bytes(mbr, str(lines[0]['volume']), ids, 'MBR partition', 2048)
areas = inspect('areas', mbr)
equal(areas[2], {'offset': 1 << 20, 'len': 65536}, 'partition head area')
equal(mft_area_clusters(areas, 1 << 20), want_clusters, 'partition $MFT runs')

# Both boot sectors gone inside an NTFS partition: the volume is listed as unsupported.
with open(mbr, 'r+b') as f:
    f.seek(1 << 20)
    f.write(zero)
    f.seek((1 << 20) + size - 512)
    f.write(zero)
gone = inspect('list', mbr)
equal(len(gone), 1, 'both boot sectors gone: one line')
check('unsupported' in gone[0], f'both boot sectors gone: unsupported ({gone[0]})')
finish()
