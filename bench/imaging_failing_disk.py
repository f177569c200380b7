#!/usr/bin/python3
"""Benchmark: the imaging passes against GNU ddrescue on the same failing disk.

A 1 GiB source with a few hundred scattered bad sectors, each failed read taking 20 ms, is
served by the test rig (a read-only loop device over the FUSE failing disk when root, the FUSE
file otherwise). Both tools copy it with trimming and scraping (ours: dm-inspect passes;
ddrescue -d -b 512 -r0). Prints wall time and failed reads (counted by the rig) of each, the
ratio of wall times (target: at most 1.25), and whether both rescued the same bytes.

    bench/imaging_failing_disk.py [--size-mib N] [--bad N] [--ms N]

Builds the optimised configuration in build-release/ first."""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
BUILD = os.path.join(ROOT, 'build-release')
os.environ['DM_BUILD'] = BUILD
os.environ['DM_SOURCE'] = ROOT
sys.path.insert(0, os.path.join(ROOT, 'tests', 'integration'))

import common  # noqa: E402
from failing_disk import FailingDisk, Rule  # noqa: E402


def build():
    subprocess.run(['cmake', '-S', ROOT, '-B', BUILD, '-G', 'Ninja', '-DCMAKE_BUILD_TYPE=Release',
                    '-DDM_TESTS=ON'], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(['ninja', '-C', BUILD, '-j3', 'dm-inspect', 'dm-failing-disk'], check=True,
                    stdout=subprocess.DEVNULL)


def blocks(mapfile):
    return [(int(p, 0), int(s, 0), st) for p, s, st in map(str.split, common.mapfile_block_lines(mapfile))]


def timed(disk, args):
    disk.clear_log()
    t = time.monotonic()
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
    wall = time.monotonic() - t
    reads = disk.reads()
    return wall, sum(1 for r in reads if r[2] < 0), len(reads)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--size-mib', type=int, default=1024)
    ap.add_argument('--bad', type=int, default=300)
    ap.add_argument('--ms', type=int, default=20)
    a = ap.parse_args()
    build()
    size = a.size_mib << 20
    w = tempfile.mkdtemp(prefix='dm-bench-')
    try:
        src = os.path.join(w, 'src.img')
        rng = random.Random(1)
        with open(src, 'wb') as f:
            for _ in range(a.size_mib):
                f.write(rng.randbytes(1 << 20))
        sectors = sorted(rng.sample(range(size // 512), a.bad))
        rules = [Rule.eio(s * 512, 512, a.ms) for s in sectors]
        loop = os.geteuid() == 0 and shutil.which('losetup') is not None
        with FailingDisk(src, rules, loop=loop) as disk:
            print(f'device: {disk.path} ({a.size_mib} MiB, {a.bad} bad sectors, {a.ms} ms per failed read)')
            ours_img, dd_img = os.path.join(w, 'ours.img'), os.path.join(w, 'dd.img')
            ours_cmd = [os.path.join(BUILD, 'dm-inspect'), 'passes', disk.path, ours_img]
            dd_cmd = ['ddrescue', '-q', '-d', '-b', '512', '-r0', disk.path, dd_img, dd_img + '.map']
            # Each tool runs twice, in the order ours, ddrescue, ddrescue, ours, so that neither
            # gains from going second (page cache, other load on the machine); each from nothing.
            results = {'ours': [], 'dd': []}
            for who in ('ours', 'dd', 'dd', 'ours'):
                for p in (ours_img, ours_img + '.map', dd_img, dd_img + '.map'):
                    if who == 'ours' and p.startswith(ours_img) or who == 'dd' and p.startswith(dd_img):
                        if os.path.exists(p):
                            os.unlink(p)
                results[who].append(timed(disk, ours_cmd if who == 'ours' else dd_cmd))
            for who in results:
                r = results[who]
                print(f'  {who} runs: ' + ', '.join(f'{x[0]:.2f} s' for x in r))
            ours = tuple(sum(x[0] for x in results['ours']) / 2 if i == 0 else results['ours'][0][i] for i in range(3))
            dd = tuple(sum(x[0] for x in results['dd']) / 2 if i == 0 else results['dd'][0][i] for i in range(3))
        same = blocks(ours_img + '.map') == blocks(dd_img + '.map')
        bad_bytes = sum(n for _, n, s in blocks(ours_img + '.map') if s != '+')
        print(f'ours:     {ours[0]:8.2f} s (mean)  failed reads {ours[1]:6d}  reads {ours[2]:8d}')
        print(f'ddrescue: {dd[0]:8.2f} s (mean)  failed reads {dd[1]:6d}  reads {dd[2]:8d}')
        print(f'same final map: {same}; bytes not rescued: {bad_bytes} (want {a.bad * 512})')
        print(f'ratio (ours / ddrescue wall time): {ours[0] / dd[0]:.3f}  (target <= 1.25)')
    finally:
        shutil.rmtree(w, ignore_errors=True)


if __name__ == '__main__':
    main()
