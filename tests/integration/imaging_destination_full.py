# timeout: 120
"""A destination that fills up during the imaging job:

- room is left for the mapfile (an ext4 volume whose small files live inside their inodes, so
  the mapfile can still be saved when no data block is free): the reply is the outcome
  "destination-full", built from the mapfile saved at the end, and every byte that mapfile
  calls finished is in the image; the copy resumes to a whole image once moved to a disk with
  room;
- a full tmpfs, where nothing at all is left once the image has taken the room (a table of
  sizes and modes), through build/dm-cmd and the failing disk's read log: the mapfile's room
  was held from the start, so the reply is the outcome "destination-full" and the mapfile
  records every byte copied; GNU ddrescuelog reads it, and the ranges it lists as finished
  equal the disk (cmp). With room made (the tmpfs grown), Continue on the same image completes
  it equal to the disk, and reads again nothing the first run copied but the medium's
  fingerprint.

Neither leaves a temporary mapfile behind, and the chunk in hand is never marked."""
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


# The first 64 KiB of the disk are read again by every run: the medium's fingerprint that tells
# two cards apart, and among them the partition tables the run plans by.
FINGERPRINT = 64 << 10


def finished_sectors(mapfile):
    """[start, end) byte ranges of the sectors GNU ddrescuelog lists as finished."""
    r = run('ddrescuelog', '-b', '512', '-l+', mapfile, check=False)
    ranges = []
    for n in (int(t) for t in r.stdout.decode().split()):
        if ranges and ranges[-1][1] == n * 512:
            ranges[-1][1] += 512
        else:
            ranges.append([n * 512, n * 512 + 512])
    return [tuple(x) for x in ranges]


def cmp_ranges(img, src, ranges):
    """Whether every range is equal in both files, by cmp."""
    return all(run('cmp', '-s', '-i', f'{s}:{s}', '-n', str(e - s), img, src, check=False).returncode == 0
               for s, e in ranges)


def copy_call(src, img, fragile):
    out = common.dm_cmd({'cmd': 'start_copy', 'args': {'source': src, 'image': img, 'fragile': fragile}, 'id': 1})
    got = next((l for l in out if l.get('id') == 1), {})
    return got.get('reply', got.get('error'))


def tmpfs_fills(w, src, data):
    from failing_disk import FailingDisk, need_rig
    need_rig()
    for name, size, fragile in (('4 MiB tmpfs', '4m', False), ('2 MiB tmpfs, fragile', '2m', True)):
        mnt = os.path.join(w, 'tmpfs ' + size)
        os.mkdir(mnt)
        r = run('mount', '-t', 'tmpfs', '-o', 'size=' + size, 'tmpfs', mnt, check=False)
        if r.returncode != 0:
            common.skip('cannot mount a small tmpfs: ' + r.stderr.decode().strip())
        try:
            with FailingDisk(src, []) as disk:
                img = os.path.join(mnt, 'copies', 'disk.img')
                res = copy_call(disk.path, img, fragile)
                equal(res.get('outcome'), 'destination-full', f'{name}: the outcome ({res})')
                mapfile = img + '.map'
                equal(run('ddrescuelog', '-t', mapfile, check=False).returncode, 0, f'{name}: ddrescuelog -t reads the map')
                check(run('ddrescuelog', '-D', mapfile, check=False).returncode != 0, f'{name}: not finished yet')
                done = finished_sectors(mapfile)
                copied = sum(e - s for s, e in done)
                room = int(size[:-1]) << 20
                check(room // 2 < copied < room, f'{name}: the map records what was copied ({copied} bytes)')
                equal(copied, res.get('last', {}).get('finished'), f'{name}: the reply is the map as saved')
                check(cmp_ranges(img, src, done), f'{name}: the ranges the map calls finished equal the disk')
                equal(sorted(os.listdir(os.path.dirname(img))), ['disk.img', 'disk.img.map'],
                      f'{name}: no temporary mapfile left')
                first_reads = len(disk.reads())

                # Room is made where the image is, and the copy continues there.
                run('mount', '-o', 'remount,size=64m', mnt)
                res = copy_call(disk.path, img, fragile)
                equal(res.get('outcome'), 'completed', f'{name}: continued with room made ({res})')
                # A run reads the medium's fingerprint and the sectors of the partition tables it
                # plans by; apart from those it reads nothing the first run copied.
                later = disk.reads()[first_reads:]
                copying = [r for r in later if r[0] + r[1] > FINGERPRINT and r[1] > 512]
                equal(common.reads_inside(copying, done), [], f'{name}: nothing copied before is read again')
                check(sum(n for _, n, _ in copying) == SIZE - copied,
                      f'{name}: the rest is read once ({sum(n for _, n, _ in copying)} of {SIZE - copied} bytes)')
                check(run('cmp', '-s', img, src, check=False).returncode == 0, f'{name}: the image equals the disk')
                equal(run('ddrescuelog', '-D', mapfile, check=False).returncode, 0,
                      f'{name}: ddrescuelog -D finds the rescue finished')
                equal(sorted(os.listdir(os.path.dirname(img))), ['disk.img', 'disk.img.map'], f'{name}: files')
        finally:
            run('umount', mnt, check=False)


def main():
    common.need_root()
    common.need_tools('mount', 'umount', 'mkfs.ext4', 'ddrescuelog', 'cmp')
    w = common.workdir()
    src = os.path.join(w, 'src.img')
    data = random.Random(9).randbytes(SIZE)
    with open(src, 'wb') as f:
        f.write(data)
    moved = room_for_the_mapfile(w, src, data)
    res = image_job(src, moved)
    equal(res.get('outcome'), 'completed', 'room left: resumed after moving the image')
    with open(moved, 'rb') as f:
        check(f.read() == data, 'room left: image equals the source')
    tmpfs_fills(w, src, data)
    common.finish()


if __name__ == '__main__':
    main()
