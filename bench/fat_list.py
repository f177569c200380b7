#!/usr/bin/python3
"""Listing speed on FAT32 and exFAT volumes of 50,000 files: dm-inspect list against The Sleuth
Kit's fls -r -p on the same image, best of five runs each, and the ratio.

The volumes are built once (mkfs.vfat + mtools; mkfs.exfat + exfat-fuse on a loop device, which
needs root) and cached in $DM_BENCH_CACHE (default /var/tmp/dm-bench-fat). The optimised build
goes to build-release/ in the source tree.
Usage: bench/fat_list.py"""
import contextlib
import os
import random
import resource
import shutil
import subprocess
import sys
import time

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CACHE = os.environ.get('DM_BENCH_CACHE', '/var/tmp/dm-bench-fat')
BUILD = os.path.join(SOURCE, 'build-release')
FILES, PER_FOLDER = 50_000, 500
sys.path.insert(0, os.path.join(SOURCE, 'tests', 'fixtures'))
from fat_images import exfat_mounted  # noqa: E402

ENV = dict(os.environ, LC_ALL='C.UTF-8', MTOOLS_SKIP_CHECK='1')
ENV.pop('TZ', None)
# fls converts every time stamp with localtime(), which without TZ set re-reads the zone file
# each time; with TZ set it does not. Both are shown: a user's shell seldom sets TZ.
ENV_TZ = dict(ENV, TZ='UTC')


def sh(*args, **kw):
    return subprocess.run([str(a) for a in args], check=True, env=ENV, **kw)


def payload(folder):
    """50,000 small files in 100 folders, long names, sizes 0 to 3 KiB."""
    if os.path.isdir(folder):
        return
    tmp = folder + '.tmp'
    shutil.rmtree(tmp, ignore_errors=True)
    r = random.Random(1)
    for i in range(FILES):
        d = os.path.join(tmp, f'folder number {i // PER_FOLDER:03d}')
        if i % PER_FOLDER == 0:
            os.makedirs(d)
        with open(os.path.join(d, f'a file with a long name {i:05d}.txt'), 'wb') as f:
            f.write(r.randbytes(r.randrange(0, 3072)))
    os.rename(tmp, folder)


def build_fat32(img, src):
    if os.path.exists(img):
        return
    sh('mkfs.vfat', '-C', '-F', '32', '-s', '2', '--invariant', img + '.tmp', 400 * 1024, stdout=subprocess.DEVNULL)
    sh('mcopy', '-s', '-i', img + '.tmp', *[os.path.join(src, n) for n in sorted(os.listdir(src))], '::/')
    # A few deleted files and a deleted folder, as on a used card.
    for i in range(0, PER_FOLDER, 10):
        sh('mdel', '-i', img + '.tmp', f'::/folder number 001/a file with a long name {PER_FOLDER + i:05d}.txt')
    sh('mdeltree', '-i', img + '.tmp', '::/folder number 002')
    os.rename(img + '.tmp', img)


@contextlib.contextmanager
def loop_device(path):
    dev = subprocess.run(['losetup', '-f', '--show', path], check=True, capture_output=True).stdout.decode().strip()
    try:
        yield dev
    finally:
        subprocess.run(['losetup', '-d', dev])


def build_exfat(img, src):
    if os.path.exists(img):
        return
    if os.geteuid() != 0:
        sys.exit('the exFAT volume is built through exfat-fuse on a loop device: run as root once')
    tmp = img + '.tmp'
    sh('truncate', '-s', '400M', tmp)
    # 4 KiB clusters, as on a card: the default for this size would not hold 50,000 files.
    sh('mkfs.exfat', '-c', '4K', tmp, stdout=subprocess.DEVNULL)
    try:
        with exfat_mounted(tmp, loop_device) as mnt:
            for n in sorted(os.listdir(src)):
                shutil.copytree(os.path.join(src, n), os.path.join(mnt, n))
            for i in range(0, PER_FOLDER, 10):
                os.remove(os.path.join(mnt, 'folder number 001', f'a file with a long name {PER_FOLDER + i:05d}.txt'))
            shutil.rmtree(os.path.join(mnt, 'folder number 002'))
    except BaseException:
        os.remove(tmp)
        raise
    os.rename(tmp, img)


def best_of(cmd, runs=5, env=ENV):
    """Best wall-clock time and best CPU time (user + system) of several runs: on a shared
    machine the CPU time is the steadier figure."""
    wall = cpu = None
    for _ in range(runs):
        r0 = resource.getrusage(resource.RUSAGE_CHILDREN)
        t = time.perf_counter()
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, env=env)
        t = time.perf_counter() - t
        r1 = resource.getrusage(resource.RUSAGE_CHILDREN)
        c = (r1.ru_utime - r0.ru_utime) + (r1.ru_stime - r0.ru_stime)
        wall = t if wall is None else min(wall, t)
        cpu = c if cpu is None else min(cpu, c)
    return wall, cpu


def main():
    os.makedirs(CACHE, exist_ok=True)
    sh('cmake', '-S', SOURCE, '-B', BUILD, '-G', 'Ninja', '-DCMAKE_BUILD_TYPE=Release', stdout=subprocess.DEVNULL)
    sh('ninja', '-C', BUILD, '-j3', 'dm-inspect', stdout=subprocess.DEVNULL)
    src = os.path.join(CACHE, 'payload')
    payload(src)
    volumes = [('FAT32', os.path.join(CACHE, 'fat32-50k.img'), build_fat32),
               ('exFAT', os.path.join(CACHE, 'exfat-50k.img'), build_exfat)]
    for name, img, build in volumes:
        build(img, src)
        listed = subprocess.run([os.path.join(BUILD, 'dm-inspect'), 'list', img], check=True, capture_output=True,
                                env=ENV).stdout.count(b'\n')
        for label, env in (('TZ unset', ENV), ('TZ=UTC', ENV_TZ)):
            ours = best_of([os.path.join(BUILD, 'dm-inspect'), 'list', img], env=env)
            theirs = best_of(['fls', '-r', '-p', img], env=env)
            print(f'{name} ({listed} lines, {label}): wall dm-inspect list {ours[0]:.3f} s, fls -r -p {theirs[0]:.3f} s, '
                  f'{theirs[0] / ours[0]:.1f}x; CPU {ours[1]:.3f} s against {theirs[1]:.3f} s, {theirs[1] / ours[1]:.1f}x')

if __name__ == '__main__':
    main()
