# timeout: 150
"""The imaging job end to end on real block devices and the failing disk: a healthy loop
device, bad sectors judged against `ddrescue -d -b 512 -r0`, the priority areas read first,
fragile mode, a stop and a kill part way with their resumes, a second run refused by the lock,
a disk that goes away, the refusals, and existing-copy (a destination that fills is
imaging_destination_full.py). Through all of it the sources are never written: their sha256
and the write counters of their loop devices stay as they were."""
import json
import os
import random
import signal
import subprocess
import time

import common
from common import check, device_writes, equal, mapfile_block_lines, reads_inside, run, sha256
from failing_disk import FailingDisk, Rule, need_rig

SIZE = 32 << 20
PART_START, PART_LEN = 1 << 20, 20 << 20
# Bad sectors outside the areas read first: the NTFS volume's free space and the data after it.
BAD = [(0x400000, 0x1000), (0x1a00200, 0x200), (0x1c00000, 0x6400)]
RULES = [Rule.eio(s, n) for s, n in BAD]
SLOW = Rule.slow(0, SIZE, 5)  # every read 5 ms: a run long enough to stop part way


def image_job(src, img, *extra):
    r = run(common.DM_INSPECT, 'image', src, img, *extra, check=False)
    lines = [json.loads(l) for l in r.stdout.decode().splitlines() if l.strip()]
    return lines[-1] if lines else {'stderr': r.stderr.decode()}, lines


def started_job(src, img, *extra):
    return subprocess.Popen([common.DM_INSPECT, 'image', src, img, *extra], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, env=common.ENV)


def wait_finished(proc, at_least):
    """Reads snapshots until at least this many bytes are finished."""
    for line in proc.stdout:
        j = json.loads(line)
        if 'copy' in j and j['copy']['finished'] >= at_least:
            return j['copy']
        if 'copy' not in j:
            return j
    return None


def blocks(mapfile):
    return common.mapfile_blocks(mapfile, SIZE)


def finished_ranges(mapfile):
    return [(p, p + n) for p, n, st in blocks(mapfile) if st == '+']


def jump_after_failure(reads):
    i = next(i for i, r in enumerate(reads) if r[2] < 0)
    return reads[i + 1][0] - (reads[i][0] + reads[i][1])


def after_planning(reads, ranges):
    """The reads after the planner's: it reads the partition table and the volumes' metadata,
    all inside the priority areas, before the copy starts."""
    i = 0
    while i < len(reads) and reads_inside([reads[i]], ranges) and reads[i][1] < 65536:
        i += 1
    return reads[i:]


def build_source(w):
    """An MBR disk with an NTFS volume, random bytes everywhere else."""
    path = os.path.join(w, 'src.img')
    data = bytearray(random.Random(8).randbytes(SIZE))
    part = os.path.join(w, 'part.img')
    with open(part, 'wb') as f:
        f.truncate(PART_LEN)
    run('mkntfs', '-F', '-Q', '-q', '-s', '512', '-p', str(PART_START // 512), '-H', '255', '-S', '63', part)
    with open(part, 'rb') as f:
        data[PART_START:PART_START + PART_LEN] = f.read()
    with open(path, 'wb') as f:
        f.write(data)
    run('sfdisk', '-q', path, input=f'label: dos\nstart={PART_START // 512}, size={PART_LEN // 512}, type=7\n'.encode())
    with open(path, 'rb') as f:
        return path, f.read()


def healthy_and_refusals(w):
    """A healthy loop device (an ext4 volume, mounted read-only for the refusals)."""
    src = os.path.join(w, 'healthy.img')
    with open(src, 'wb') as f:
        f.write(random.Random(3).randbytes(8 << 20))
    run('mkfs.ext4', '-q', '-F', '-E', 'nodiscard', src)
    with open(src, 'rb') as f:
        source = f.read()
    digest = sha256(src)
    with common.loop_device(src, '-r', '--direct-io=on') as dev:
        before = device_writes(dev)
        img = os.path.join(w, 'healthy', 'copy.img')
        res, lines = image_job(dev, img)
        equal(res.get('outcome'), 'completed', 'healthy: outcome')
        equal(res.get('image'), img, 'healthy: image path as asked')
        check(len(lines) >= 2 and lines[-2].get('copy') == res.get('last'), 'healthy: the final event is the result')
        with open(img, 'rb') as f:
            check(f.read() == source, 'healthy: image equals the source')
        equal(mapfile_block_lines(img + '.map'), [f'0x00000000  0x{len(source):08X}  +'], 'healthy: one finished block')
        equal(run('ddrescuelog', '-t', img + '.map', check=False).returncode, 0, 'healthy: ddrescuelog -t')
        equal(common.inspect('existing-copy', img), [{'finished': len(source), 'size': len(source), 'complete': True}],
              'existing-copy: finished')

        # A mapfile that describes another disk: blocks ending before or after the source.
        other = os.path.join(w, 'other.img')
        for what, end in (('shorter', len(source) - 512), ('longer', len(source) + 512)):
            with open(other, 'wb') as f:
                f.truncate(len(source))
            text = f'# x\n0x00000000  +  1\n0x00000000  0x{end:08X}  +\n'.encode()
            with open(other + '.map', 'wb') as f:
                f.write(text)
            res, _ = image_job(dev, other)
            equal(res.get('error'), {'code': 'invalid', 'detail': f'{other}.map describes a disk of {end} bytes, not this one '
                                     f'of {len(source)} bytes'}, f'mapfile of a {what} disk: refused')
            with open(other + '.map', 'rb') as f:
                equal(f.read(), text, f'mapfile of a {what} disk: unchanged')
        garbage = b'not a map\n\xff\x00'
        with open(other + '.map', 'wb') as f:
            f.write(garbage)
        res, _ = image_job(dev, other)
        equal(res.get('error', {}).get('code'), 'invalid', 'a mapfile that is not UTF-8: refused')
        with open(other + '.map', 'rb') as f:
            equal(f.read(), garbage, 'invalid mapfile: unchanged byte for byte')
        bad_text = b'0x0 ? 1\n0x0 zz +\n'
        with open(other + '.map', 'wb') as f:
            f.write(bad_text)
        res, _ = image_job(dev, other)
        equal(res.get('error'), {'code': 'invalid', 'detail': other + '.map is not a valid map file'},
              'unparsable mapfile: refused')
        with open(other + '.map', 'rb') as f:
            equal(f.read(), bad_text, 'unparsable mapfile: unchanged byte for byte')
        equal(common.inspect('existing-copy', other), [None], 'existing-copy: invalid mapfile')
        os.unlink(other)
        res, _ = image_job(dev, other)
        equal(res.get('error'), {'code': 'invalid', 'detail': other + '.map exists but the image it describes is missing'},
              'mapfile without its image')
        check(not os.path.exists(other), 'mapfile without its image: no image created')
        with open(other + '.map', 'w') as f:
            f.write('0x0 + 1\n0x0 0x1000 +\n')
        equal(common.inspect('existing-copy', other), [{'finished': 0, 'size': 0, 'complete': True}],
              'existing-copy: missing image')
        equal(common.inspect('existing-copy', os.path.join(w, 'nothing.img')), [None], 'existing-copy: no mapfile')

        for path in ('/dev/dm-job-test.img', '//dev/shm/dm-job-test.img', dev):
            res, _ = image_job(dev, path)
            equal(res.get('error'), {'code': 'invalid', 'detail': ''}, f'{path}: refused')
            check(not os.path.exists(path) or path == dev, f'{path}: nothing created')

        # The source's own volume, named directly and through a symbolic link.
        mnt = os.path.join(w, 'mnt')
        os.mkdir(mnt)
        if run('mount', '-o', 'ro,noload', dev, mnt, check=False).returncode == 0:
            try:
                link = os.path.join(w, 'link')
                os.symlink(mnt, link)
                for path in (os.path.join(mnt, 'sub', 'x.img'), os.path.join(link, 'sub', 'x.img')):
                    res, _ = image_job(dev, path)
                    equal(res.get('error'), {'code': 'destination-on-source', 'detail': ''}, f'{path}: refused')
                    check(not os.path.exists(os.path.join(mnt, 'sub')), f'{path}: no folder created')
            finally:
                run('umount', mnt, check=False)
        else:
            common.skip_part('cannot mount the ext4 volume')
        equal(device_writes(dev), before, 'healthy: the loop device was never written')
    equal(sha256(src), digest, 'healthy: the source file is unchanged')


def failing(w, src, source):
    """Normal and fragile mode on the failing loop device, and ddrescue on the same device."""
    want = common.blocks_around(BAD, SIZE)
    areas = [(a['offset'], a['len']) for a in common.inspect('areas', src)]
    check(any(PART_START < o < PART_START + PART_LEN - 4096 for o, n in areas), f'an $MFT area is planned: {areas}')
    img = os.path.join(w, 'normal.img')
    with FailingDisk(src, RULES, loop=True) as disk:
        before = device_writes(disk.path)
        res, _ = image_job(disk.path, img)
        reads = disk.reads()
        equal(device_writes(disk.path), before, 'failing: the loop device was never written')
    equal(res.get('outcome'), 'completed', 'failing: outcome')
    equal(blocks(img + '.map'), want, 'failing: final map')
    common.image_matches_outside(img, source, SIZE, BAD, 'failing')
    normal_failed = sum(1 for r in reads if r[2] < 0)
    # The priority areas come first: the reads before the first one outside them cover them all.
    ranges = [(o, min(o + n, SIZE)) for o, n in areas]
    first = []
    for r in reads:
        if not reads_inside([r], ranges):
            break
        first.append(r)
    uncovered = [(s, e) for s, e in ranges
                 if any(not any(r[0] <= p < r[0] + r[1] and r[2] > 0 for r in first) for p in range(s, e, 512))]
    equal(uncovered, [], 'failing: the priority areas are read before anything else')
    check(reads and reads[-1][0] < SIZE, 'failing: reads logged')

    with FailingDisk(src, RULES, loop=True) as disk:
        dimg, dmap = os.path.join(w, 'dd.img'), os.path.join(w, 'dd.map')
        run('ddrescue', '-q', '-d', '-b', '512', '-r0', disk.path, dimg, dmap)
    equal(mapfile_block_lines(img + '.map'), mapfile_block_lines(dmap), 'failing: block lines equal ddrescue\'s')

    fimg = os.path.join(w, 'fragile.img')
    with FailingDisk(src, RULES, loop=True) as disk:
        res, _ = image_job(disk.path, fimg, '--fragile')
        freads = disk.reads()
    equal(res.get('outcome'), 'completed', 'fragile: outcome')
    failed = sum(1 for r in freads if r[2] < 0)
    check(0 < failed < normal_failed, f'fragile: fewer failed reads ({failed} against {normal_failed})')
    check(res['last']['non_scraped'] > 0, 'fragile: nothing scraped')
    # The longer first jump: the read after the first failure lies 1 MiB on, not 64 KiB.
    equal(jump_after_failure(freads), 1 << 20, 'fragile: the first jump')
    equal(jump_after_failure(reads), 64 << 10, 'normal: the first jump')
    common.image_matches_outside(fimg, source, SIZE, BAD, 'fragile')


def stop_kill_lock(w, src, source):
    """SIGINT part way and a resume; a second run refused; SIGKILL part way and a resume."""
    want = common.blocks_around(BAD, SIZE)
    img = os.path.join(w, 'stopped.img')
    with FailingDisk(src, RULES + [SLOW]) as disk:
        proc = started_job(disk.path, img)
        snap = wait_finished(proc, 4 << 20)
        check(snap is not None and 'finished' in snap, 'stopped: progress before the stop')
        res, _ = image_job(disk.path, img)
        equal(res.get('error'), {'code': 'invalid', 'detail': img + ' is being written by another copy'},
              'a second run on the same image is refused')
        proc.send_signal(signal.SIGINT)
        out, _ = proc.communicate(timeout=60)
        last = json.loads(out.decode().splitlines()[-1])
    equal(last.get('outcome'), 'cancelled', 'stopped: outcome')
    equal(last['last']['phase'], 'copying', 'stopped: the phase that was running')
    check(0 < last['last']['finished'] < SIZE, 'stopped: part way')
    done = finished_ranges(img + '.map')
    part = common.inspect('existing-copy', img)[0]
    equal((part['size'], part['complete'], part['finished']), (SIZE, False, last['last']['finished']),
          'existing-copy: partial')
    with FailingDisk(src, RULES) as disk:
        areas = [(a['offset'], a['offset'] + a['len']) for a in common.inspect('areas', disk.path)]
        disk.clear_log()
        res, _ = image_job(disk.path, img)
        copied = after_planning(disk.reads(), areas)
        again = reads_inside(copied, done)
    check(len(copied) > 0, 'resumed: the rest was read')
    equal(res.get('outcome'), 'completed', 'resumed: outcome')
    equal(again, [], 'resumed: no finished area read again')
    equal(blocks(img + '.map'), want, 'resumed: the same final map')
    with open(img, 'rb') as a, open(os.path.join(w, 'normal.img'), 'rb') as b:
        check(a.read() == b.read(), 'resumed: the same image as an uninterrupted run')

    kimg = os.path.join(w, 'killed.img')
    with FailingDisk(src, RULES + [SLOW]) as disk:
        proc = started_job(disk.path, kimg, '--fragile')
        wait_finished(proc, 8 << 20)
        proc.kill()
        proc.communicate(timeout=30)
        killed_at = time.time()
    equal(run('ddrescuelog', '-t', kimg + '.map', check=False).returncode, 0, 'killed: the mapfile is valid')
    check(killed_at - os.path.getmtime(kimg + '.map') <= 10, 'killed: mapfile no older than the save interval')
    with FailingDisk(src, RULES) as disk:
        res, _ = image_job(disk.path, kimg)
    equal(res.get('outcome'), 'completed', 'killed: resumed')
    equal(blocks(kimg + '.map'), want, 'killed: final map')
    common.image_matches_outside(kimg, source, SIZE, BAD, 'killed')


def device_lost(w, src, source):
    img = os.path.join(w, 'lost.img')
    with FailingDisk(src, [Rule.lost_after(100)]) as disk:
        res, _ = image_job(disk.path, img)
    equal(res.get('outcome'), 'device-lost', 'lost: outcome')
    equal((res['last']['bad'], res['last']['bad_areas'], res['last']['non_trimmed']), (0, 0, 0),
          'lost: no bad areas recorded')
    check(0 < res['last']['finished'] < SIZE, 'lost: part way')
    with FailingDisk(src, []) as disk:
        res, _ = image_job(disk.path, img)
    equal(res.get('outcome'), 'completed', 'lost: resumed after it came back')
    with open(img, 'rb') as f:
        check(f.read() == source, 'lost: image equals the source')


def loop_device_lost(w):
    """A loop device whose backing file shrinks to nothing part way (as a pulled disk reads)."""
    backing = os.path.join(w, 'vanishing.img')
    data = random.Random(5).randbytes(64 << 20)
    with open(backing, 'wb') as f:
        f.write(data)
    img = os.path.join(w, 'vanished.img')
    with common.loop_device(backing, '-r', '--direct-io=on') as dev:
        before = device_writes(dev)
        proc = started_job(dev, img)
        snap = wait_finished(proc, 0)
        proc.send_signal(signal.SIGSTOP)
        with open(backing, 'r+b') as f:
            f.truncate(0)
        run('losetup', '-c', dev)
        proc.send_signal(signal.SIGCONT)
        out, _ = proc.communicate(timeout=60)
        res = json.loads(out.decode().splitlines()[-1])
        equal(res.get('outcome'), 'device-lost', f'loop device gone: outcome (stopped at {snap and snap.get("finished")})')
        if 'last' in res:
            equal((res['last']['bad'], res['last']['non_trimmed']), (0, 0), 'loop device gone: no bad areas recorded')
        # It comes back (the same disk plugged in again) and the copy resumes.
        with open(backing, 'r+b') as f:
            f.write(data)
        run('losetup', '-c', dev)
        res, _ = image_job(dev, img)
        equal(res.get('outcome'), 'completed', 'loop device back: resumed')
        with open(img, 'rb') as f:
            check(f.read() == data, 'loop device back: image equals the source')
        equal(device_writes(dev), before, 'loop device: never written')


def main():
    common.need_root()
    common.need_tools('ddrescue', 'ddrescuelog', 'mkntfs', 'sfdisk', 'mkfs.ext4', 'mount')
    need_rig(loop=True)
    w = common.workdir()
    healthy_and_refusals(w)
    src, source = build_source(w)
    digest = sha256(src)
    failing(w, src, source)
    stop_kill_lock(w, src, source)
    device_lost(w, src, source)
    loop_device_lost(w)
    equal(sha256(src), digest, 'the failing disk\'s image is unchanged')
    common.finish()


if __name__ == '__main__':
    main()
