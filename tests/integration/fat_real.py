# timeout: 240
"""FAT and exFAT images made by Windows, Linux and mkfs tools, listed and read by dm-inspect and
checked against The Sleuth Kit; deliberately corrupted exFAT images list without crashing."""
import datetime
import glob
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'lib'))
from fat_compare import *  # noqa: E402

need_shared_fixtures()
need_tools('fls', 'icat', 'mmls')
w = workdir()

# image, fs (the kind the boot sector gives, not the partition label), sector of the volume, what only we list, what only fls lists
CASES = [
    ('fat12.raw', 'FAT12', 0, set(), set()),
    ('fat16_moved.raw', 'FAT16', 0, set(), set()),
    ('fat_deleted_dir_2.raw', 'FAT16', 0, set(), set()),
    ('fat_unusual_label.raw', 'FAT12', 0, set(), set()),
    ('fat_deleted_dir.raw.gz', 'FAT32', 0, set(), set()),
    # Its long-name parts carry a checksum that is not the 8.3 name's: the 8.3 name stands.
    ('fat_lfn_test.raw.gz', 'FAT32', 0, {('r', False, 'SHORT.TXT')}, {('r', False, 'long_name_test.txt')}),
    ('exfat_win.raw', 'exFAT', 0, set(), set()),
    ('win_exfat_7.raw', 'exFAT', 0, set(), set()),
    ('exfat_lin_part.raw.gz', 'exFAT', 2048, set(), set()),
]

for name, fs, sector, ours_only, tsk_only in CASES:
    img = shared_fixture(name, w)
    head, ours = our_listing(img)
    equal(head.get('fs'), fs, f'{name}: volume kind')
    tsk, orphans = fls_listing(img, sector)
    # A deleted folder is read for its first clusters only by fls; what lies further it lists
    # as orphans, while we keep those files in their folder.
    placed = {k for k in set(ours) - set(tsk) if k[1] and k[2].split('/')[-1] in orphans}
    equal(set(ours) - set(tsk) - placed, ours_only, f'{name}: listed by us, not by fls')
    equal(set(tsk) - set(ours), tsk_only, f'{name}: listed by fls, not by us')
    contents = dump(img, head['volume'], w)
    recovered = tempfile.mkdtemp(dir=w)
    run('tsk_recover', '-a', '-o', sector, img, recovered)
    deleted_compared = 0
    for key, row in ours.items():
        if key[0] != 'r':
            continue
        data = contents.get(row['id'])
        equal(len(data), row['size'], f'{name}: {key[2]} delivers its size')
        if key not in tsk or row['size'] == 0:
            continue
        saved = os.path.join(recovered, key[2])
        if not key[1] and os.path.isfile(saved):
            with open(saved, 'rb') as f:
                check(data == f.read(), f'{name}: {key[2]} equals tsk_recover')
        elif not key[1] or deleted_compared < 5:
            # Deleted data may have been reused: only where both readers find it whole (the
            # same length) are deleted files' bytes compared.
            theirs = run('icat', '-o', sector, img, tsk[key], check=False).stdout
            if not key[1] or len(theirs) == len(data):
                check(data == theirs, f'{name}: {key[2]} equals icat')
            deleted_compared += key[1]
    shutil.rmtree(recovered)

# mkfs.fat's FAT32 below 65,525 clusters: The Sleuth Kit refuses it and mtools misreads it as
# FAT16; its two files hold "test1\n" and "test2\n".
img = shared_fixture('fat32_small.raw', w)
head, ours = our_listing(img)
contents = dump(img, head['volume'], w)
equal(head.get('fs'), 'FAT32', 'fat32_small: volume kind')
equal(sorted(k[2] for k in ours if not k[1]), ['test', 'test/1.TXT', 'test/2.TXT'], 'fat32_small: live paths')
for key, row in ours.items():
    if key[0] == 'r' and not key[1]:
        data = contents[row['id']]
        want = b'test' + key[2][-5].encode() + b'\n'
        check(data == want and len(data) == row['size'], f'fat32_small: {key[2]} bytes')

# Modification times against an independent listing of fat12.raw: it shows the stored fields
# (which we take as UTC) in Moscow time, three hours ahead. Folders carry no time here.
listed = {k[2]: r.get('mtime') for k, r in our_listing(shared_fixture('fat12.raw', w))[1].items()}
with open(os.path.join(SHARED_FIXTURES, 'dfir_ntfs-fat12_full_test.txt'), encoding='utf-8') as f:
    for line in f:
        path, stamp = line.rstrip('\n').split('\t')
        t = datetime.datetime.strptime(stamp.split('.')[0], '%Y-%m-%d+%H:%M:%S')
        if path.endswith('.txt'):
            want = int((t - datetime.datetime(1601, 1, 1, 3)).total_seconds()) * 10_000_000
            equal(listed.get(path.lstrip('/')), want, f'fat12.raw: mtime of {path}')

# Deliberately corrupted exFAT images: list what can be listed, read every entry, never hang.
corrupt = sorted(glob.glob(os.path.join(SHARED_FIXTURES, 'exfatprogs-corrupt', '*.tar.xz')))
for archive in corrupt:
    name = os.path.basename(archive).split('.')[0]
    d = os.path.join(w, name)
    os.makedirs(d)
    run('tar', '-xJf', archive, '-C', d)
    for img in glob.glob(os.path.join(d, '**', '*.img'), recursive=True):
        try:
            r = subprocess.run([DM_INSPECT, 'list', img], capture_output=True, timeout=30, env=ENV)
        except subprocess.TimeoutExpired:
            check(False, f'{name}: list hangs')
            continue
        equal(r.returncode, 0, f'{name}: list succeeds')
        rows = [json.loads(l) for l in r.stdout.decode().splitlines()]
        check(rows and rows[0].get('fs') == 'exFAT', f'{name}: opens as exFAT')
        contents = dump(img, rows[0]['volume'], w)
        for row in rows[1:]:
            if 'path' in row:
                equal(len(contents.get(row['id'], b'')), row['size'], f'{name}: {row["path"]} reads its size')
check(len(corrupt) > 0 or not os.path.isdir(os.path.join(SHARED_FIXTURES, 'exfatprogs-corrupt')),
      'corrupted images found')

finish()
