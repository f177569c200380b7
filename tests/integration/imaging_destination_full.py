# timeout: 90
"""A destination that fills up during the imaging job, in its two forms:

- room is left for the mapfile (an ext4 volume whose small files live inside their inodes, so
  the mapfile can still be saved when no data block is free): the reply is the outcome
  "destination-full", built from the mapfile saved at the end, and every byte that mapfile
  calls finished is in the image;
- no room even for the mapfile (a full tmpfs): the final save fails too, and the reply is the
  error "destination-full"; the mapfile of the last good save stays valid.

Neither leaves a temporary mapfile behind, the chunk in hand is never marked, and both copies
resume to a whole image once moved to a disk with room."""
import json
import os
import random
import shutil

import common
from common import check, equal, run

SIZE = 16 << 20


def image_job(src, img):
    r = run(common.DM_INSPECT, 'image', src, img, check=False)
    lines = [json.loads(l) for l in r.stdout.decode().splitlines() if l.strip()]
    return lines[-1] if lines else {'stderr': r.stderr.decode()}


def finished_bytes_in_image(img, blocks, data, what):
    with open(img, 'rb') as f:
        got = f.read()
    finished = [(p, n) for p, n, s in blocks if s == '+']
    for pos, size in finished:
        if got[pos:pos + size] != data[pos:pos + size]:
            check(False, f'{what}: finished bytes at {pos} are in the image')
            return
    check(True, f'{what}: finished bytes are in the image')


def copied_elsewhere(w, img):
    moved = os.path.join(w, os.path.basename(img) + '-moved.img')
    shutil.copyfile(img, moved)
    shutil.copyfile(img + '.map', moved + '.map')
    return moved


def room_for_the_mapfile(w, src, data):
    fs = os.path.join(w, 'inline.ext4')
    with open(fs, 'wb') as f:
        f.truncate(8 << 20)
    run('mkfs.ext4', '-q', '-F', '-O', '^has_journal,inline_data', '-I', '1024', '-m', '0', '-N', '32', fs)
    mnt = os.path.join(w, 'inline')
    os.mkdir(mnt)
    with common.loop_device(fs) as dev:
        if run('mount', dev, mnt, check=False).returncode != 0:
            common.skip('cannot mount an ext4 volume with inline data')
        try:
            img = os.path.join(mnt, 'disk.img')
            res = image_job(src, img)
            equal(res.get('outcome'), 'destination-full', 'room left: the outcome')
            last = res.get('last', {})
            check(0 < last.get('finished', 0) < 8 << 20, f'room left: some bytes finished ({last.get("finished")})')
            equal((last.get('phase'), last.get('non_trimmed'), last.get('bad')), ('copying', 0, 0),
                  'room left: still copying, a full destination is not a bad area')
            blocks = common.mapfile_blocks(img + '.map', SIZE)
            equal(sum(n for _, n, s in blocks if s == '+'), last.get('finished'),
                  'room left: the reply is the mapfile saved at the end')
            finished_bytes_in_image(img, blocks, data, 'room left')
            equal(run('ddrescuelog', '-t', img + '.map', check=False).returncode, 0, 'room left: ddrescuelog -t')
            equal(sorted(os.listdir(mnt)), ['disk.img', 'disk.img.map', 'lost+found'], 'room left: files')
            moved = copied_elsewhere(w, img)
        finally:
            run('umount', mnt, check=False)
    return moved


def no_room_at_all(w, src, data):
    mnt = os.path.join(w, 'tmpfs')
    os.mkdir(mnt)
    r = run('mount', '-t', 'tmpfs', '-o', 'size=4m', 'tmpfs', mnt, check=False)
    if r.returncode != 0:
        common.skip('cannot mount a small tmpfs: ' + r.stderr.decode().strip())
    try:
        img = os.path.join(mnt, 'disk.img')
        res = image_job(src, img)
        equal(res.get('error', {}).get('code'), 'destination-full', f'no room: the error ({res})')
        check('outcome' not in res, 'no room: no outcome')
        # The mapfile of the copying phase's start is the last that could be saved.
        m = common.inspect('mapfile', img + '.map', SIZE)[0]
        equal((m['phase'], m['blocks']), ('copying', [[0, SIZE, '?']]), 'no room: the mapfile of the last good save')
        equal(run('ddrescuelog', '-t', img + '.map', check=False).returncode, 0, 'no room: ddrescuelog -t')
        equal(sorted(os.listdir(mnt)), ['disk.img', 'disk.img.map'], 'no room: no temporary mapfile left')
        moved = copied_elsewhere(w, img)
    finally:
        run('umount', mnt, check=False)
    return moved


def main():
    common.need_root()
    common.need_tools('mount', 'umount', 'mkfs.ext4', 'ddrescuelog')
    w = common.workdir()
    src = os.path.join(w, 'src.img')
    data = random.Random(9).randbytes(SIZE)
    with open(src, 'wb') as f:
        f.write(data)
    for moved, what in ((room_for_the_mapfile(w, src, data), 'room left'), (no_room_at_all(w, src, data), 'no room')):
        res = image_job(src, moved)
        equal(res.get('outcome'), 'completed', f'{what}: resumed after moving the image')
        with open(moved, 'rb') as f:
            check(f.read() == data, f'{what}: image equals the source')
    common.finish()


if __name__ == '__main__':
    main()
