# timeout: 60
"""A destination that fills up during the copy stops the run with "destination-full"; the
chunk in hand keeps its earlier status and the image holds the source's bytes as far as the
mapfile says they are finished."""
import os
import random

import common
from common import check, equal, run


def main():
    common.need_root()
    common.need_tools('mount', 'umount')
    w = common.workdir()
    src = os.path.join(w, 'src.img')
    data = random.Random(9).randbytes(16 << 20)
    with open(src, 'wb') as f:
        f.write(data)
    small = os.path.join(w, 'small')
    os.mkdir(small)
    r = run('mount', '-t', 'tmpfs', '-o', 'size=4m', 'tmpfs', small, check=False)
    if r.returncode != 0:
        common.skip('cannot mount a small tmpfs: ' + r.stderr.decode().strip())
    try:
        img = os.path.join(small, 'disk.img')
        out = common.inspect('passes', src, img, check=False)[0]
        equal(out['outcome'], 'destination-full', 'outcome')
        last = out['last']
        check(0 < last['finished'] < 4 << 20, f'some bytes finished before the disk filled ({last["finished"]})')
        equal(last['non_trimmed'] + last['bad'], 0, 'a full destination is not a bad area')
        # The mapfile on the full disk is the one of the last good save (or none at all);
        # whatever it calls finished is in the image.
        mapfile = img + '.map'
        if os.path.exists(mapfile):
            blocks = common.mapfile_blocks(mapfile, len(data))
            with open(img, 'rb') as f:
                got = f.read()
            for pos, size, status in blocks:
                if status == '+':
                    check(got[pos:pos + size] == data[pos:pos + size], f'finished bytes at {pos} are in the image')
            equal(run('ddrescuelog', '-t', mapfile, check=False).returncode, 0, 'ddrescuelog -t')
    finally:
        run('umount', small, check=False)
    common.finish()


if __name__ == '__main__':
    main()
