#!/usr/bin/python3
"""Listing on FAT32 and exFAT volumes of 50,000 and 500,000 files: dm-inspect list and the analyze
command through dm-cmd against The Sleuth Kit's fls -r -p on the same image, all writing to
/dev/null. For each: wall time (best and worst of RUNS), CPU time (user + system, best: the
steadier figure on a shared machine), peak RSS (highest) and bytes of it per file, and the ratios
against fls.

Targets, on both volumes and at both sizes: list >= 3x fls, analyze >= 2x fls, against fls with
TZ=UTC. fls converts every time stamp with localtime(), which without TZ set re-reads the zone file
each time and with TZ set does not; it is timed both ways, since a user's shell seldom sets TZ, but
the faster fls decides. Memory is shown against fls and per file; the bytes-per-file targets are
the NTFS million-file bench's (these names are longer, and a file's name is most of its memory).

The search for folders whose entry was lost is part of every listing; its cost is shown apart
on a copy of each image whose folder dir000 lost its first cluster (zeroed), so that the entries
of its 40 subfolders are gone and the search finds them by their content: the time to list that
copy against the whole image, and the files found.

Each volume holds 500 files to a folder, folders in groups of 40, long names, sizes 0 to 3 KiB;
afterwards 1 % of the files, spread over every folder, and one whole folder are deleted, as on a
used card. The images are built once and cached in $DM_BENCH_CACHE (default /var/tmp/dm-bench):
FAT32 by mkfs.vfat and one mcopy of a tree prepared on disk (500,000 files take about seven
minutes, most of them writing and removing that tree), exFAT by mkfs.exfat and writing through
exfat-fuse on a loop device, which needs root (about four minutes). The optimised build goes to
build-release/ in the source tree.
Usage: bench/fat_list.py   (SIZES="50000 500000" and RUNS=5 by default)"""
import contextlib
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CACHE = os.environ.get('DM_BENCH_CACHE', '/var/tmp/dm-bench')
BUILD = os.path.join(SOURCE, 'build-release')
SIZES = [int(s) for s in os.environ.get('SIZES', '50000 500000').split()]
RUNS = int(os.environ.get('RUNS', '5'))
PER_FOLDER, GROUP = 500, 40
DELETED_FOLDER = 2
sys.path.insert(0, os.path.join(SOURCE, 'tests', 'fixtures'))
from fat_images import exfat_mounted  # noqa: E402

ENV = dict(os.environ, LC_ALL='C.UTF-8', MTOOLS_SKIP_CHECK='1')
ENV.pop('TZ', None)
ENV_TZ = dict(ENV, TZ='UTC')


def sh(*args, **kw):
    return subprocess.run([str(a) for a in args], check=True, env=ENV, **kw)


def folder_of(n):
    k = n // PER_FOLDER
    return f'dir{k // GROUP:03d}/sub{k % GROUP:02d}'


def file_of(n):
    # The number leads so that the 8.3 names mtools derives differ early: with a common stem it
    # tries ~1, ~2, ... against the whole folder for each file, over an hour for 500,000 files.
    return f'{folder_of(n)}/{n:07d} a file with a long name.txt'


def deleted_files(files):
    """1 % of the files, in every folder but the deleted one."""
    return [file_of(n) for n in range(37, files, 100) if n // PER_FOLDER != DELETED_FOLDER]


def write_tree(root, files):
    r = random.Random(1)
    for n in range(files):
        if n % PER_FOLDER == 0:
            os.makedirs(os.path.join(root, folder_of(n)))
        with open(os.path.join(root, file_of(n)), 'wb') as f:
            f.write(r.randbytes(r.randrange(0, 3072)))


def image_mib(files, cluster_kib):
    # Each file's clusters (sizes 0 to 3 KiB), its 160 directory bytes, and room to spare.
    per_file = max(2, cluster_kib) * 1024 + 160
    return files * per_file // 2**20 * 5 // 4 + 64


def build_fat32(img, files):
    if os.path.exists(img):
        return
    print(f'building {img} (once)...', file=sys.stderr)
    tmp, tree = img + '.partial', img + '.tree'
    shutil.rmtree(tree, ignore_errors=True)
    write_tree(tree, files)
    with contextlib.suppress(FileNotFoundError):
        os.remove(tmp)
    # 1 KiB clusters keep the small files' slack, and so the image, small.
    sh('mkfs.vfat', '-C', '-F', '32', '-s', '2', '--invariant', tmp, image_mib(files, 1) * 1024,
       stdout=subprocess.DEVNULL)
    tops = sorted(os.listdir(tree))
    sh('mcopy', '-s', '-i', tmp, *[os.path.join(tree, t) for t in tops], '::/')
    doomed = deleted_files(files)
    for i in range(0, len(doomed), 2000):
        sh('mdel', '-i', tmp, *['::/' + p for p in doomed[i:i + 2000]])
    sh('mdeltree', '-i', tmp, '::/' + folder_of(DELETED_FOLDER * PER_FOLDER))
    shutil.rmtree(tree)
    os.rename(tmp, img)


@contextlib.contextmanager
def loop_device(path):
    dev = subprocess.run(['losetup', '-f', '--show', path], check=True, capture_output=True).stdout.decode().strip()
    try:
        yield dev
    finally:
        subprocess.run(['losetup', '-d', dev])


def build_exfat(img, files):
    if os.path.exists(img):
        return
    if os.geteuid() != 0:
        sys.exit('the exFAT volume is built through exfat-fuse on a loop device: run as root once')
    print(f'building {img} (once)...', file=sys.stderr)
    tmp = img + '.partial'
    sh('truncate', '-s', f'{image_mib(files, 4)}M', tmp)
    # 4 KiB clusters, as on a card.
    sh('mkfs.exfat', '-c', '4K', tmp, stdout=subprocess.DEVNULL)
    try:
        with exfat_mounted(tmp, loop_device) as mnt:
            write_tree(mnt, files)
            for p in deleted_files(files):
                os.remove(os.path.join(mnt, p))
            shutil.rmtree(os.path.join(mnt, folder_of(DELETED_FOLDER * PER_FOLDER)))
    except BaseException:
        os.remove(tmp)
        raise
    os.rename(tmp, img)


class Runs:
    """Several runs of one command: wall time best and worst, CPU time best, peak RSS highest.
    GNU time reports the figures of the command alone: a child of this script would count the
    script's own pages, copied at the fork, in its peak."""

    def __init__(self, cmd, stdin=None, env=ENV):
        self.wall, self.cpu, self.kib = [], [], 0
        with tempfile.NamedTemporaryFile('r') as figures:
            for _ in range(RUNS):
                t = time.perf_counter()
                subprocess.run(['/usr/bin/time', '-f', '%U %S %M', '-o', figures.name, *cmd], input=stdin or b'',
                               stdout=subprocess.DEVNULL, env=env, check=True)
                self.wall.append(time.perf_counter() - t)
                figures.seek(0)
                user, system, kib = figures.read().split()
                self.cpu.append(float(user) + float(system))
                self.kib = max(self.kib, int(kib))

    def line(self, label, files):
        return (f'  {label:22s} {min(self.wall):7.3f}..{max(self.wall):<7.3f} s  CPU {min(self.cpu):7.3f} s  '
                f'{self.kib:8d} KiB  {self.kib * 1024 // files:5d} B/file')


def verdict(ok):
    return 'met' if ok else 'NOT met'


def measure(name, img, files):
    with open(img, 'rb') as f:  # every tool reads from the page cache
        while f.read(1 << 24):
            pass
    inspect = [os.path.join(BUILD, 'dm-inspect'), 'list', img]
    out = subprocess.run(inspect, check=True, capture_output=True, env=ENV).stdout
    head = json.loads(out[:out.index(b'\n')])
    call = ('{"cmd":"analyze","args":{"image":"%s","deletedDir":"DELETED","orphansDir":"ORPHANS"}}\n' % img).encode()
    fls = Runs(['fls', '-r', '-p', img])
    fls_tz = Runs(['fls', '-r', '-p', img], env=ENV_TZ)
    ours = Runs(inspect)
    analyze = Runs([os.path.join(BUILD, 'dm-cmd')], stdin=call)
    print(f'{name}, {files} files: {img} ({head["entries"]} files and {head["folders"]} folders listed)')
    print(fls.line('fls -r -p (TZ unset)', files))
    print(fls_tz.line('fls -r -p (TZ=UTC)', files))
    print(ours.line('dm-inspect list', files))
    print(analyze.line('dm-cmd analyze', files))
    for label, r, speed in (('list', ours, 3), ('analyze', analyze, 2)):
        x, x_tz = min(fls.wall) / min(r.wall), min(fls_tz.wall) / min(r.wall)
        c, c_tz = min(fls.cpu) / min(r.cpu), min(fls_tz.cpu) / min(r.cpu)
        mem = r.kib / fls.kib
        per_file = r.kib * 1024 // files
        print(f'  {label + ":":8s} wall {x:.2f}x fls, {x_tz:.2f}x fls with TZ=UTC (CPU {c:.2f}x, {c_tz:.2f}x): '
              f'target >= {speed}x with TZ=UTC {verdict(x_tz >= speed)}')
        print(f'  {"":8s} memory {mem:.2f}x fls, {per_file} B/file')


def cluster_size(img):
    with open(img, 'rb') as f:
        boot = f.read(512)
    if boot[3:11] == b'EXFAT   ':
        return 1 << (boot[108] + boot[109])
    return int.from_bytes(boot[11:13], 'little') * boot[13]


def lost_folders_copy(img):
    """A copy of img (in the cache, made once) whose dir000 lost its first cluster."""
    copy = img[:-len('.img')] + '-lost.img'
    if os.path.exists(copy):
        return copy
    inode = subprocess.run(['ifind', '-n', 'dir000', img], check=True, capture_output=True, env=ENV).stdout.split()[0]
    lines = subprocess.run(['istat', img, inode], check=True, capture_output=True, env=ENV).stdout.decode().splitlines()
    first = int(lines[lines.index('Sectors:') + 1].split()[0])
    sh('cp', '--sparse=always', img, copy + '.partial')
    with open(copy + '.partial', 'r+b') as f:
        f.seek(first * 512)
        f.write(bytes(cluster_size(img)))
    os.rename(copy + '.partial', copy)
    return copy


def measure_search(name, img, files):
    """The listing of the copy whose subfolders of dir000 lost their entries, against the whole."""
    lost = lost_folders_copy(img)
    inspect = os.path.join(BUILD, 'dm-inspect')
    counts = []
    for i in (img, lost):
        out = subprocess.run([inspect, 'list', i], check=True, capture_output=True, env=ENV).stdout
        head = json.loads(out[:out.index(b'\n')])
        counts.append((head['entries'], head['orphans']))
    whole, found = Runs([inspect, 'list', img]), Runs([inspect, 'list', lost])
    print(f'  lost folders search: the first cluster of dir000 zeroed, {counts[1][1]} folders found by content, '
          f'{counts[1][0]} of {counts[0][0]} files listed')
    print(found.line('dm-inspect list (lost)', files))
    print(f'  {"":8s} wall {min(found.wall) / min(whole.wall):.2f}x the whole image '
          f'(CPU {min(found.cpu) / min(whole.cpu):.2f}x)')


def main():
    os.makedirs(CACHE, exist_ok=True)
    sh('cmake', '-S', SOURCE, '-B', BUILD, '-G', 'Ninja', '-DCMAKE_BUILD_TYPE=Release', '-DDM_TESTS=OFF',
       stdout=subprocess.DEVNULL)
    sh('ninja', '-C', BUILD, '-j3', 'dm-inspect', 'dm-cmd', stdout=subprocess.DEVNULL)
    for files in SIZES:
        size = f'{files // 1000}k' if files % 1000 == 0 else str(files)
        for name, build in (('FAT32', build_fat32), ('exFAT', build_exfat)):
            img = os.path.join(CACHE, f'{name.lower()}-{size}.img')
            build(img, files)
            measure(name, img, files)
            measure_search(name, img, files)


if __name__ == '__main__':
    main()
