#!/usr/bin/python3
"""The search for volumes when a disk's partition table is lost: its reads and time on sparse
images of 8 GiB, 64 GiB and 1 TiB whose sector 0 is unread. Each holds a FAT32 volume at 1 MiB
and an NTFS one 6 GiB in; the rest is empty, the worst case, since the search looks at every
MiB boundary of empty space and goes faster over volumes it knows. bench_volume_search prints
the reads (count, bytes, and reads that do not start where the last ended: a seek on a disk)
and the seconds; testdisk's quick search of the same image (its sector 0 zeroed) is timed
beside it and the ratio printed. A sparse image is read from memory: the time shows the CPU
cost, the reads and seeks what a real disk would cost. The optimised build goes to
build-release/ in the source tree.
Usage: bench/volume_search.py   (SIZES_GIB="8 64 1024" by default; PEER=0 leaves testdisk out)"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(SOURCE, 'build-release')
SIZES = [int(s) for s in os.environ.get('SIZES_GIB', '8 64 1024').split()]
MIB, GIB = 1 << 20, 1 << 30


def sh(*args, **kw):
    return subprocess.run([str(a) for a in args], check=True, capture_output=True, **kw)


def build():
    sh('cmake', '-S', SOURCE, '-B', BUILD, '-G', 'Ninja', '-DCMAKE_BUILD_TYPE=Release', '-DDM_TESTS=OFF',
       '-DDM_BENCH=ON')
    sh('cmake', '--build', BUILD, '--target', 'bench_volume_search')


def image(path, size, work):
    """A sparse image: MBR (sector 0 then zeroed), FAT32 at 1 MiB, NTFS at 6 GiB."""
    sh('truncate', '-s', size, path)
    sh('sfdisk', '-q', path, input=f'label: dos\nunit: sectors\nstart=2048, size={64 * MIB // 512}, type=c\n'
       f'start={6 * GIB // 512}, size={64 * MIB // 512}, type=7\n'.encode())
    sh('mkfs.vfat', '-F', '32', '-s', '1', f'--offset=2048', path, str(64 * MIB // 1024))
    ntfs = os.path.join(work, 'p.ntfs')
    sh('truncate', '-s', 64 * MIB, ntfs)
    sh('mkntfs', '-F', '-Q', '-q', '-p', 6 * GIB // 512, '-H', '255', '-S', '63', ntfs)
    sh('dd', f'if={ntfs}', f'of={path}', 'bs=1M', f'seek={6 * GIB}', 'oflag=seek_bytes', 'conv=notrunc,sparse',
       'status=none')
    os.remove(ntfs)
    with open(path, 'r+b') as f:
        f.write(bytes(512))


def testdisk_seconds(path, work):
    if shutil.which('testdisk') is None or os.environ.get('PEER') == '0':
        return None
    t0 = time.monotonic()
    subprocess.run(['testdisk', '/log', '/cmd', path, 'partition_i386,analyze'], cwd=work, capture_output=True,
                   timeout=3600)
    return time.monotonic() - t0


def main():
    build()
    tool = os.path.join(BUILD, 'bench', 'bench_volume_search')
    with tempfile.TemporaryDirectory(dir=os.environ.get('TMPDIR', '/var/tmp')) as work:
        for gib in SIZES:
            img = os.path.join(work, f'disk{gib}.img')
            image(img, gib * GIB, work)
            ours = json.loads(sh(tool, img).stdout)
            peer = testdisk_seconds(img, work)
            ratio = f'{peer / ours["seconds"]:.1f}x testdisk' if peer and ours['seconds'] > 0 else 'testdisk not run'
            print(f'{gib:5d} GiB: {ours["volumes"]} volumes {ours["found"]}; {ours["reads"]} reads, '
                  f'{ours["bytes"] / MIB:.1f} MiB, {ours["seeks"]} seeks, {ours["seconds"]:.2f} s; '
                  f'testdisk {peer or 0:.2f} s ({ratio})')
            os.remove(img)


if __name__ == '__main__':
    sys.exit(main())
