#!/usr/bin/python3
"""Benchmark: how long the window waits for a short command while disks are busy.

1,000 `about` calls through build-release/dm-cmd, first with nothing else running, then while a
health check runs on the slow failing disk (every read 30 ms) and a copy runs from a second
failing disk (every read 2 ms) into an image file. Each time is from writing the call to reading
its answer. Prints the median and the 99th percentile of both runs and their ratio; the target
is a 99th percentile under 5 ms while the jobs run.

    bench/commands_about.py [--calls N]

Needs root, FUSE and loop devices. Builds the optimised configuration in build-release/ first
(with the failing-disk rig, which lives among the tests)."""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
BUILD = os.path.join(ROOT, 'build-release')
os.environ['DM_BUILD'] = BUILD
sys.path.insert(0, os.path.join(ROOT, 'tests', 'integration'))
import common  # noqa: E402
from failing_disk import FailingDisk, Rule  # noqa: E402

MIB = 1 << 20


def build():
    subprocess.run(['cmake', '-S', ROOT, '-B', BUILD, '-G', 'Ninja', '-DCMAKE_BUILD_TYPE=Release', '-DDM_TESTS=ON'],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(['ninja', '-C', BUILD, '-j3', 'dm-cmd', 'dm-failing-disk'], check=True, stdout=subprocess.DEVNULL)


def abouts(d, n, tag):
    """n about calls one after the other; their times in milliseconds."""
    times = []
    for i in range(n):
        id = f'{tag}{i}'
        t = time.monotonic()
        d.send('about', id=id)
        d.until(lambda l: l.get('id') == id, timeout=30)
        times.append((time.monotonic() - t) * 1000)
    return times


def p99(v):
    return sorted(v)[max(0, int(round(0.99 * len(v))) - 1)]


def random_file(path, size, seed):
    rng = random.Random(seed)
    with open(path, 'wb') as f:
        for _ in range(size // MIB):
            f.write(rng.randbytes(MIB))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--calls', type=int, default=1000)
    a = ap.parse_args()
    if os.geteuid() != 0 or shutil.which('losetup') is None or not os.path.exists('/dev/fuse'):
        sys.exit('needs root, losetup and FUSE')
    build()
    work = tempfile.mkdtemp(prefix='dm-bench-about-')
    try:
        slow_src, copy_src = os.path.join(work, 'slow.img'), os.path.join(work, 'copy-src.img')
        random_file(slow_src, 256 * MIB, 1)
        random_file(copy_src, 512 * MIB, 2)
        with FailingDisk(slow_src, [Rule.slow(0, 256 * MIB, 30)], loop=True) as slow, \
                FailingDisk(copy_src, [Rule.slow(0, 512 * MIB, 2)], loop=True) as src, common.DmCmd() as d:
            idle = abouts(d, a.calls, 'idle')
            d.send('start_copy', {'source': src.path, 'image': os.path.join(work, 'copy.img'), 'fragile': False},
                   id='copy', asynchronous=True)
            d.send('check_health', {'path': slow.path}, id='health', asynchronous=True)
            d.until(lambda l: l.get('event') == 'health', timeout=60)
            d.until(lambda l: l.get('event') == 'copy', timeout=60)
            mark = len(d.lines)
            busy = abouts(d, a.calls, 'busy')
            ended = [l.get('id') for _, l in d.lines[mark:] if l.get('id') in ('copy', 'health')]
            events = sum(1 for _, l in d.lines[mark:] if 'event' in l)
            d.send('stop')  # the health check, the newest; the copy ends with dm-cmd
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f'about, nothing running: median {statistics.median(idle):.3f} ms, p99 {p99(idle):.3f} ms')
    print(f'about, health check and copy running: median {statistics.median(busy):.3f} ms, '
          f'p99 {p99(busy):.3f} ms ({events} events meanwhile; jobs that ended meanwhile: {ended or "none"})')
    print(f'ratio busy / idle: median {statistics.median(busy) / statistics.median(idle):.2f}, '
          f'p99 {p99(busy) / p99(idle):.2f}')
    print(f'target p99 < 5 ms while the jobs run: {"met" if p99(busy) < 5 else "NOT met"}')


if __name__ == '__main__':
    main()
