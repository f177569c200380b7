#!/usr/bin/python3
"""Benchmark: the imaging job (start_copy through dm-cmd, the source's descriptor passed from
the disk helper as in the program) against GNU ddrescue -d on a healthy disk.

A 1 GiB read-only loop device (direct I/O, random bytes) is copied into an image file on the
same file system as its backing file, by each tool in ABBA order, twice. The page cache is dropped
before each run where the machine allows. Prints each wall time, the means and the ratio
ours / ddrescue (target: at most 1.0), and checks both images against the source. Then prints
what starting the disk helper and one open through it cost (target: under 50 ms).

    bench/imaging_job_healthy.py [--size-mib N] [--dir DIR]

Needs root (loop devices). Builds the optimised configuration in build-release/ first."""
import argparse
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
BUILD = os.path.join(ROOT, 'build-release')


def build():
    subprocess.run(['cmake', '-S', ROOT, '-B', BUILD, '-G', 'Ninja', '-DCMAKE_BUILD_TYPE=Release',
                    '-DDM_TESTS=OFF', '-DDM_BENCH=ON'], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(['ninja', '-C', BUILD, '-j3', 'dm-cmd', 'dunmarrow-disk-helper', 'bench_disk_helper_start'],
                   check=True, stdout=subprocess.DEVNULL)


def ours_copy(dev, img):
    """start_copy of dev into img through dm-cmd, as the page asks for it; the source is opened
    by the disk helper dm-cmd starts (directly, as root)."""
    call = json.dumps({'cmd': 'start_copy', 'args': {'source': dev, 'image': img, 'fragile': False}, 'id': 1})
    r = subprocess.run([os.path.join(BUILD, 'dm-cmd')], input=(call + '\n').encode(), check=True,
                       capture_output=True)
    answer = [json.loads(l) for l in r.stdout.decode().splitlines() if l.startswith('{"id"')]
    if not answer or answer[-1].get('reply', {}).get('outcome') != 'completed':
        sys.exit(f'the copy did not complete: {answer}')


def drop_cache():
    subprocess.run(['sync'])
    try:
        with open('/proc/sys/vm/drop_caches', 'w') as f:
            f.write('3\n')
        return True
    except OSError:
        return False


def sha256(path):
    h = hashlib.sha256()
    with open(path, 'rb') as f:
        for piece in iter(lambda: f.read(8 << 20), b''):
            h.update(piece)
    return h.hexdigest()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--size-mib', type=int, default=1024)
    ap.add_argument('--dir', default=None, help='where the backing file and the images go')
    a = ap.parse_args()
    if os.geteuid() != 0 or shutil.which('losetup') is None or shutil.which('ddrescue') is None:
        sys.exit('needs root, losetup and ddrescue')
    build()
    work = tempfile.mkdtemp(prefix='dm-bench-job-', dir=a.dir)
    dev = None
    try:
        backing = os.path.join(work, 'disk.img')
        with open(backing, 'wb') as f:
            for _ in range(a.size_mib):
                f.write(os.urandom(1 << 20))
        want = sha256(backing)
        dev = subprocess.run(['losetup', '-r', '--direct-io=on', '-f', '--show', backing], check=True,
                             capture_output=True).stdout.decode().strip()
        dd_cmd = lambda img: ['ddrescue', '-q', '-d', dev, img, img + '.map']
        times = {'ours': [], 'ddrescue': []}
        dropped = True
        for i, name in enumerate(['ours', 'ddrescue', 'ddrescue', 'ours'] * 2):
            img = os.path.join(work, f'{name}-{i}.img')
            dropped = drop_cache() and dropped
            t = time.monotonic()
            if name == 'ours':
                ours_copy(dev, img)
            else:
                subprocess.run(dd_cmd(img), check=True, stdout=subprocess.DEVNULL)
            times[name].append(time.monotonic() - t)
            same = sha256(img) == want
            print(f'{name:9s} run {i + 1}: {times[name][-1]:.2f} s, image {"equals" if same else "DIFFERS FROM"} the source')
            os.unlink(img)
            os.unlink(img + '.map')
        ours = sum(times['ours']) / len(times['ours'])
        dd = sum(times['ddrescue']) / len(times['ddrescue'])
        print(f'size {a.size_mib} MiB, cache {"dropped" if dropped else "not dropped"} between runs')
        print(f'ours {ours:.2f} s ({a.size_mib / ours:.0f} MiB/s), ddrescue {dd:.2f} s ({a.size_mib / dd:.0f} MiB/s)')
        print(f'ratio ours/ddrescue: {ours / dd:.3f} (target at most 1.0)')
        subprocess.run([os.path.join(BUILD, 'bench', 'bench_disk_helper_start'),
                        os.path.join(BUILD, 'dunmarrow-disk-helper'), dev], check=True)
    finally:
        if dev:
            subprocess.run(['losetup', '-d', dev])
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()
