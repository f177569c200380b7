#!/usr/bin/python3
"""Deep-search benchmark: `dm-inspect carve` against photorec (restricted to the same ten
families) on a 1 GiB image holding about 1,000 files over random filler, and against
`cat IMAGE > /dev/null` on 1 GiB of random data, page cache warm, all in one run.

The images are built once and kept in $DM_BENCH_DIR (default /var/tmp/dunmarrow-bench).
Targets: at least 5 times faster than photorec; the random-data scan at no less than half
the speed of cat.

    bench/carve.py [--files N] [--no-photorec]
"""
import argparse
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, 'tests', 'fixtures'))
import carve_files  # noqa: E402

GiB = 1 << 30
CACHE = os.environ.get('DM_BENCH_DIR', '/var/tmp/dunmarrow-bench')
FAMILIES = ['jpg', 'png', 'gif', 'bmp', 'pdf', 'zip', 'doc', 'mov', 'riff', 'mkv']


def build_release():
    build = os.path.join(ROOT, 'build-release')
    subprocess.run(['cmake', '-S', ROOT, '-B', build, '-G', 'Ninja', '-DCMAKE_BUILD_TYPE=Release', '-DDM_TESTS=OFF'],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(['ninja', '-C', build, '-j3', 'dm-inspect'], check=True, stdout=subprocess.DEVNULL)
    return os.path.join(build, 'dm-inspect')


def random_image(path):
    if os.path.exists(path) and os.path.getsize(path) == GiB:
        return
    with open(path + '.tmp', 'wb') as f:
        for _ in range(GiB // (64 << 20)):
            f.write(os.urandom(64 << 20))
    os.rename(path + '.tmp', path)


def files_image(path, want):
    """About `want` files of the ten families at sector boundaries over random filler."""
    manifest = path + '.json'
    if os.path.exists(path) and os.path.exists(manifest):
        with open(manifest) as f:
            m = json.load(f)
        if m['want'] == want:
            return m['files']
    work = tempfile.mkdtemp(prefix='dm-bench-')
    # A dozen variants made by the tools, each placed several times: the image holds the
    # same mix of sizes and families as distinct files would, built in a fraction of the time.
    distinct = []
    for variant in range(12):
        print(f'  making files: variant {variant + 1}/12', end='\r', flush=True)
        distinct += carve_files.make_files(work, variant)
    files = [distinct[i % len(distinct)] for i in range(want)]
    random.Random(5).shuffle(files)
    room = GiB - sum(len(d) for _, d, _ in files) - 512 * len(files)
    mean_gap = room // len(files) // 512  # sectors
    r = random.Random(11)
    placed = []
    with open(path + '.tmp', 'wb') as f:
        pos = 0
        for name, data, ext in files:
            gap = (-pos) % 512 + 512 * r.randrange(1, 2 * mean_gap)
            if pos + gap + len(data) > GiB:
                break
            f.write(os.urandom(gap))
            pos += gap
            placed.append([pos, len(data), ext, name])
            f.write(data)
            pos += len(data)
        f.write(os.urandom(GiB - pos))
    os.rename(path + '.tmp', path)
    shutil.rmtree(work, True)
    with open(manifest, 'w') as f:
        json.dump({'want': want, 'files': placed}, f)
    print()
    return placed


def timed(args, **kw):
    t = time.monotonic()
    r = subprocess.run(args, **kw)
    return time.monotonic() - t, r


def cat_time(path):
    with open(os.devnull, 'wb') as null:
        return timed(['cat', path], stdout=null, check=True)[0]


def carve_time(tool, path):
    t, r = timed([tool, 'carve', path], stdout=subprocess.PIPE, check=True)
    rows = [json.loads(l) for l in r.stdout.decode().splitlines()]
    return t, rows[:-1]


def photorec_time(path):
    out = tempfile.mkdtemp(prefix='dm-bench-pr-')
    cmd = 'partition_none,fileopt,everything,disable,' + ','.join(f + ',enable' for f in FAMILIES) + ',search'
    t, _ = timed(['photorec', '/log', '/d', os.path.join(out, 'recup'), '/cmd', path, cmd], cwd=out,
                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    finds = {}
    for d, _, files in os.walk(out):
        if 'report.xml' in files:
            for fo in ET.parse(os.path.join(d, 'report.xml')).getroot().iter('fileobject'):
                run0 = next(fo.iter('byte_run'), None)
                if run0 is not None:
                    finds[int(run0.get('img_offset'))] = (fo.find('filename').text, int(fo.find('filesize').text))
    shutil.rmtree(out, True)
    return t, finds


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--files', type=int, default=1000)
    ap.add_argument('--no-photorec', action='store_true')
    a = ap.parse_args()
    os.makedirs(CACHE, exist_ok=True)
    tool = build_release()
    rnd = os.path.join(CACHE, 'random-1g.img')
    img = os.path.join(CACHE, 'carve-1g.img')
    print('preparing images in', CACHE)
    random_image(rnd)
    placed = files_image(img, a.files)

    for p in (rnd, img, rnd, img):  # warm the page cache
        cat_time(p)

    # Each figure is the best of three runs: other work on the machine only ever adds time.
    t_cat = min(cat_time(rnd) for _ in range(3))
    t_rnd = min(carve_time(tool, rnd)[0] for _ in range(3))
    runs = [carve_time(tool, img) for _ in range(3)]
    t_carve, finds = min(runs[0][0], runs[1][0], runs[2][0]), runs[0][1]
    got = {f['offset']: f for f in finds}
    exact = sum(1 for off, n, ext, _ in placed if off in got and got[off]['len'] == n and got[off]['ext'] == ext)

    print(f'random 1 GiB: cat {t_cat:.3f} s ({GiB / t_cat / 2**20:.0f} MiB/s), '
          f'dm-inspect carve {t_rnd:.3f} s ({GiB / t_rnd / 2**20:.0f} MiB/s); '
          f'speed ratio carve/cat {t_cat / t_rnd:.2f} (target >= 0.5)')
    print(f'files image: {len(placed)} files placed; dm-inspect carve {t_carve:.3f} s, {len(finds)} finds, '
          f'{exact} with exact offset, length and extension')
    if not a.no_photorec and shutil.which('photorec'):
        pr_runs = [photorec_time(img) for _ in range(3)]
        t_pr, pr = min(t for t, _ in pr_runs), pr_runs[0][1]
        print(f'photorec (same families): {t_pr:.3f} s, {len(pr)} files; '
              f'ratio photorec/dm-inspect {t_pr / t_carve:.1f} (target >= 5)')
        aligned = {o: v for o, v in pr.items() if o % 512 == 0}
        missed = sorted(o for o in aligned if o not in got)
        differ = sorted(o for o in aligned if o in got and got[o]['len'] != aligned[o][1])
        print(f'photorec finds on sector boundaries: {len(aligned)}, not ours: {len(missed)}, '
              f'with another length: {len(differ)}')
        for o in missed[:20]:
            print(f'  missed: {aligned[o][0]} at {o}, {aligned[o][1]} bytes')
        for o in differ[:20]:
            print(f'  length: {aligned[o][0]} at {o}: photorec {aligned[o][1]}, ours {got[o]["len"]} ({got[o]["ext"]})')


if __name__ == '__main__':
    main()
