# timeout: 120
"""The deep search over files made by real tools, placed on sector boundaries over random
filler: every one found with its exact length and extension, nothing else found, read back
through the carved volume; photorec on the same image as an independent oracle."""
import glob
import os
import random
import sys
import xml.etree.ElementTree as ET

from common import *

sys.path.insert(0, os.path.join(SOURCE, 'tests', 'fixtures'))
import carve_files  # noqa: E402

w = workdir()
missing = carve_files.missing_tools()
if missing:
    skip_part('without ' + ' '.join(missing) + ' only the hand-made and zipfile files are tested')
files = carve_files.make_files(os.path.join(w, 'files'), 0)
by_name = {n: (d, e) for n, d, e in files}
# Copies that start off a sector boundary must never be found.
misaligned = [(n, by_name[n][0], by_name[n][1]) for n in ('photo.jpg', 'a.png', 'plain.zip', 'a.pdf') if n in by_name]
data, placed = carve_files.place(files, filler_seed=7, misaligned=misaligned)
# A photo of about a megabyte across the end of the scan's first 4 MiB buffer.
big = carve_files.big_jpeg(w)
if big:
    at = (4 << 20) - (256 << 10)
    rnd = random.Random(3)
    data += rnd.randbytes(at - len(data)) + big + rnd.randbytes(5000)
    placed.append((at, 'big.jpg', big, 'jpg'))
image = os.path.join(w, 'carve.img')
with open(image, 'wb') as f:
    f.write(data)

rows = inspect('carve', image)
finds, last = rows[:-1], rows[-1]
equal(last, {'scanned': len(data), 'found': len(placed), 'cancelled': False}, 'summary line')
got = {r['offset']: r for r in finds}
for off, name, d, ext in placed:
    r = got.get(off)
    check(r is not None, f'{name} at {off} found')
    if r:
        equal((r['len'], r['ext'], r['complete']), (len(d), ext, True), f'{name} at {off}')
check(all(o % 512 == 0 for o in got), 'every find starts on a sector boundary')
equal(sorted(got), [p[0] for p in placed], 'nothing found but the placed files')

# The carved volume reads a find back by its start sector.
for off, name, d, ext in placed[:: max(1, len(placed) // 4)]:
    r = run(DM_INSPECT, 'cat', image, 'carved', off // 512)
    check(r.stdout == d, f'cat carved {off // 512} gives the bytes of {name}')


# photorec, restricted to the same families: every file it recovers from a sector boundary
# must be one of ours, with the same length.
if shutil.which('photorec'):
    out = os.path.join(w, 'pr')
    os.mkdir(out)
    families = ['jpg', 'png', 'gif', 'bmp', 'pdf', 'zip', 'doc', 'mov', 'riff', 'mkv']
    cmd = 'partition_none,fileopt,everything,disable,' + ','.join(f + ',enable' for f in families) + ',search'
    run('photorec', '/log', '/d', os.path.join(out, 'recup'), '/cmd', image, cmd, cwd=w, check=False)
    reports = glob.glob(os.path.join(out, 'recup*', 'report.xml'))
    check(len(reports) == 1, 'photorec wrote its report')
    for rep in reports:
        for fo in ET.parse(rep).getroot().iter('fileobject'):
            name = fo.find('filename').text
            size = int(fo.find('filesize').text)
            run0 = next(fo.iter('byte_run'), None)
            if run0 is None:
                continue
            off = int(run0.get('img_offset'))
            if off % 512:
                continue
            check(off in got, f'photorec find {name} at {off} is ours too')
            if off in got:
                equal(got[off]['len'], size, f'{name} at {off}: our length against photorec\'s')
else:
    skip_part('photorec not installed, oracle comparison left out')
finish()
