# timeout: 240
"""FAT12, FAT16, FAT32 (mkfs.vfat + mtools) and exFAT (mkfs.exfat + exfat-fuse) volumes made
here, listed and read by dm-inspect and checked against The Sleuth Kit and the bytes written."""
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'lib'))
from fat_compare import *  # noqa: E402

sys.path.insert(0, os.path.join(SOURCE, 'tests', 'fixtures'))
import fat_images  # noqa: E402

need_tools('mkfs.vfat', 'mcopy', 'mdel', 'mdeltree', 'fls', 'icat')
w = workdir()

FILETIME_OF_EPOCH = (1700000000 + 11644473600) * 10_000_000


def cat(img, volume, ident):
    return run(DM_INSPECT, 'cat', img, volume, ident).stdout


def check_volume(name, img, fs, expected, fat_times):
    head, listed = our_listing(img)
    files = {k: r for k, r in listed.items() if k[0] == 'r'}
    equal(head.get('fs'), fs, f'{name}: volume kind')
    equal(head.get('fallbacks'), [], f'{name}: no fallback on a sound volume')
    tsk, _ = fls_listing(img)
    contents = dump(img, head['volume'], w)
    ours = set(listed)
    equal(sorted(ours - set(tsk)), [], f'{name}: listed by us, not by fls')
    equal(sorted(set(tsk) - ours), [], f'{name}: listed by fls, not by us')
    for key, row in files.items():
        _, deleted, path = key
        data = contents[row['id']]
        equal(len(data), row['size'], f'{name}: {path} delivers its size')
        want = expected.get(path)
        if want is not None and want[1] is not None:
            check(data == want[1], f'{name}: {path} holds the bytes written')
            equal(deleted, want[0], f'{name}: {path} deleted flag')
        reused = want is not None and want[1] is None
        if key in tsk and not reused:
            check(data == run('icat', img, tsk[key]).stdout, f'{name}: {path} equals icat')
        if fat_times and not deleted:
            equal(row['mtime'], FILETIME_OF_EPOCH, f'{name}: {path} modification time')
    # A deleted file whose clusters were reused stops at the first cluster in use again.
    reused = [k for k in files if expected.get(k[2], (0, b''))[1] is None]
    equal(head.get('incomplete'), len(reused), f'{name}: only the reused deleted files are incomplete')
    return head, files


def fallbacks(img):
    return inspect('list', img)[0].get('fallbacks')


def same_listing(a, b):
    strip = lambda rows: [{k: v for k, v in r.items() if k != 'fallbacks'} for r in rows]
    return strip(inspect('list', a)) == strip(inspect('list', b))


for bits, kib, args in [(12, 8192, ['-s', '4']), (16, 32768, ['-s', '4']), (32, 40960, ['-s', '1'])]:
    img = os.path.join(w, f'fat{bits}.img')
    expected, _ = fat_images.build_fat(img, bits, kib, *args)
    fs = f'FAT{bits}'  # the boot sector's kind, never the partition label FAT12/16
    check_volume(f'FAT{bits}', img, fs, expected, True)

    # Zeroed first FAT: every chain comes from the second copy.
    with open(img, 'rb') as f:
        boot = f.read(512)
    bps = int.from_bytes(boot[11:13], 'little')
    fat_off = int.from_bytes(boot[14:16], 'little') * bps
    fat_len = (int.from_bytes(boot[22:24], 'little') or int.from_bytes(boot[36:40], 'little')) * bps
    zeroed = os.path.join(w, f'fat{bits}-zero-fat.img')
    patched_copy(img, zeroed, (fat_off, bytes(fat_len)))
    equal(fallbacks(zeroed), ['second-fat'], f'FAT{bits}: zeroed first FAT')
    check(same_listing(img, zeroed), f'FAT{bits}: zeroed first FAT lists the same')
    frag = [r for r in inspect('list', zeroed)[1:] if r.get('path') == ['frag', 'fragmented.bin']]
    check(len(frag) == 1 and cat(zeroed, 1, frag[0]['id']) == expected['frag/fragmented.bin'][1],
          f'FAT{bits}: fragmented file read through the second FAT')

    if bits == 32:
        # A damaged boot sector (bytes per sector 0) is replaced by the backup at sector 6.
        broken = os.path.join(w, 'fat32-bad-boot.img')
        patched_copy(img, broken, (11, b'\0\0'))
        equal(fallbacks(broken), ['backup-boot-sector'], 'FAT32: damaged boot sector')
        check(same_listing(img, broken), 'FAT32: backup boot sector lists the same')

        # A one-cluster file claiming 0xFFFFFFFF bytes is cut to the volume's length and counted
        # incomplete; its bytes come first, zeros after them, and nothing else changes.
        with open(img, 'rb') as f:
            at = f.read().find(b'README  TXT')
        check(at > 0 and at % 32 == 0, 'FAT32: readme.txt has a directory entry')
        huge = patched_copy(img, os.path.join(w, 'fat32-huge-size.img'), (at + 28, b'\xff\xff\xff\xff'))
        good, bad = inspect('list', img), inspect('list', huge)
        equal(bad[0]['incomplete'], good[0]['incomplete'] + 1, 'FAT32: the oversized file is incomplete')
        changed = [(g, b) for g, b in zip(good[1:], bad[1:]) if g != b]
        equal(len(changed), 1, 'FAT32: only the oversized file lists differently')
        if len(changed) == 1:
            equal(changed[0][1]['size'], os.path.getsize(huge), 'FAT32: its size is the volume length')
        if len(changed) == 1 and changed[0][1]['size'] == os.path.getsize(huge):  # else 4 GiB of zeros
            data = cat(huge, 1, changed[0][1]['id'])
            want = expected['readme.txt'][1]
            equal(len(data), os.path.getsize(huge), 'FAT32: cat delivers the volume length')
            check(data[:len(want)] == want and data[len(want):].count(0) == len(data) - len(want),
                  'FAT32: the file bytes, then zeros')

if (os.geteuid() == 0 and os.path.exists('/dev/fuse') and shutil.which('mkfs.exfat') and
        shutil.which('mount.exfat-fuse') and shutil.which('losetup')):
    img = os.path.join(w, 'exfat.img')
    expected, _ = fat_images.build_exfat(img, 32, loop_device)
    check_volume('exFAT', img, 'exFAT', expected, False)
    broken = os.path.join(w, 'exfat-bad-boot.img')
    patched_copy(img, broken, (108, b'\0'))
    equal(fallbacks(broken), ['backup-boot-sector'], 'exFAT: damaged boot sector')
    check(same_listing(img, broken), 'exFAT: backup boot sector lists the same')

    # A stream extension claiming 2^64 - 256 bytes: cut to the volume's length and counted
    # incomplete; the valid bytes come first, zeros after them.
    with open(img, 'rb') as f:
        whole = f.read()
    name = whole.find('readme.txt'.encode('utf-16-le'))
    stream = name - 2 - 32
    check(name > 0 and stream % 32 == 0 and whole[stream] == 0xC0, 'exFAT: readme.txt has a stream extension')
    huge = patched_copy(img, os.path.join(w, 'exfat-huge-size.img'), (stream + 24, (2**64 - 256).to_bytes(8, 'little')))
    good, bad = inspect('list', img), inspect('list', huge)
    equal(bad[0]['incomplete'], good[0]['incomplete'] + 1, 'exFAT: the oversized file is incomplete')
    changed = [(g, b) for g, b in zip(good[1:], bad[1:]) if g != b]
    equal(len(changed), 1, 'exFAT: only the oversized file lists differently')
    if len(changed) == 1:
        equal(changed[0][1]['size'], os.path.getsize(huge), 'exFAT: its size is the volume length')
    if len(changed) == 1 and changed[0][1]['size'] == os.path.getsize(huge):
        data = cat(huge, 1, changed[0][1]['id'])
        want = expected['readme.txt'][1]
        equal(len(data), os.path.getsize(huge), 'exFAT: cat delivers the volume length')
        check(data[:len(want)] == want and data[len(want):].count(0) == len(data) - len(want),
              'exFAT: the file bytes, then zeros')
else:
    skip_part('exFAT part needs root, /dev/fuse, losetup, mkfs.exfat and exfat-fuse')

finish()
