# timeout: 240
"""The imaging passes against a real failing disk, with GNU ddrescue as the judge.

A FUSE file with chosen bad sectors, read directly and as a read-only loop device: our
finished map equals `ddrescue -d -b 512 -r0`'s on the same device, the image holds the
source's bytes outside the bad sectors, no area read well is read again, and mapfiles go
both ways (ddrescuelog accepts ours, ddrescue resumes ours, we resume ddrescue's)."""
import os
import random

import common
from common import check, equal, mapfile_block_lines, reads_inside, run
from failing_disk import FailingDisk, Rule, need_rig, reads_again

SIZE = 32 << 20
BAD = [
    (0, 512),                       # the first sector
    (0x100000, 0x1000),             # eight sectors
    (0x500200, 0x200),              # two sectors with a good one between,
    (0x500600, 0x200),              # inside one copy block
    (0x13FFE00, 0x400),             # across a copy-block boundary
    (0x1000000, 0x200),
    (0x1800000, 0x32000),           # a 200 KiB run
    (SIZE - 512, 512),              # the last sector
]
# A flaky range that fails the first read only (the copy read) ends finished for both tools.
RULES = [Rule.eio(s, n) for s, n in BAD] + [Rule.slow(0x800000, 0x10000, 5), Rule.flaky(0x901000, 0x400, 1)]


def our_blocks(mapfile):
    return common.mapfile_blocks(mapfile, SIZE)


def ours(src, image, *extra):
    out = common.inspect('passes', src, image, *extra)
    return out[0]


def ddrescue(src, image, mapfile, *extra):
    run('ddrescue', '-q', '-d', '-b', '512', *extra, src, image, mapfile)


def main():
    common.need_tools('ddrescue', 'ddrescuelog')
    need_rig()
    w = common.workdir()
    src_path = os.path.join(w, 'src.img')
    source = random.Random(6).randbytes(SIZE)
    with open(src_path, 'wb') as f:
        f.write(source)
    want = common.blocks_around(BAD, SIZE)

    for loop in (False, True):
        if loop and os.geteuid() != 0:
            common.skip_part('loop devices need root')
            continue
        what = 'loop device' if loop else 'FUSE file'
        with FailingDisk(src_path, RULES, loop=loop) as disk:
            # Ours, from nothing to finished.
            img = os.path.join(w, f'ours-{loop}.img')
            res = ours(disk.path, img)
            equal(res['outcome'], 'completed', f'{what}: outcome')
            last = res['last']
            equal((last['phase'], last['bad'], last['bad_areas'], last['finished']),
                  ('finished', sum(n for _, n in BAD), sum(1 for b in want if b[2] == '-'), SIZE - sum(n for _, n in BAD)),
                  f'{what}: final snapshot')
            check(last['errors'] > 0, f'{what}: failed reads counted')
            equal(our_blocks(img + '.map'), want, f'{what}: our final map')
            common.image_matches_outside(img, source, SIZE, BAD, what)
            reads = disk.reads()
            equal(reads_again(reads), [], f'{what}: areas read again')
            check(any(r[2] < 0 and r[0] <= 0x901000 < r[0] + r[1] for r in reads),
                  f'{what}: the flaky range failed once')
            equal(run('ddrescuelog', '-t', img + '.map', check=False).returncode, 0, f'{what}: ddrescuelog -t')

        # ddrescue on the same device, fresh (the flaky range fails once again): the same lines.
        with FailingDisk(src_path, RULES, loop=loop) as disk:
            dimg, dmap = os.path.join(w, f'dd-{loop}.img'), os.path.join(w, f'dd-{loop}.map')
            ddrescue(disk.path, dimg, dmap, '-r0')
            check(any(r[2] < 0 and r[0] <= 0x901000 < r[0] + r[1] for r in disk.reads()),
                  f'{what}: the flaky range failed for ddrescue too')
            equal(mapfile_block_lines(img + '.map'), mapfile_block_lines(dmap), f'{what}: block lines equal ddrescue\'s')
            equal(our_blocks(dmap), want, f'{what}: ddrescue\'s mapfile read by us')
            if loop:
                continue
            # Our partial copy (stopped after 40 reads, nothing trimmed yet) resumed by ddrescue.
            pimg = os.path.join(w, 'partial.img')
            res = ours(disk.path, pimg, '--cancel-after-reads', '40')
            equal(res['outcome'], 'cancelled', 'partial: outcome')
            equal(run('ddrescuelog', '-t', pimg + '.map', check=False).returncode, 0, 'partial: ddrescuelog -t')
            check(res['last']['non_tried'] > 0, 'partial: non-tried bytes left')
            ddrescue(disk.path, pimg, pimg + '.map', '-r0')
            equal(our_blocks(pimg + '.map'), want, 'ddrescue resuming ours: final map')
            common.image_matches_outside(pimg, source, SIZE, BAD, 'ddrescue resuming ours')

            # Ours without trimming leaves non-trimmed blocks that ddrescue trims and scrapes.
            timg = os.path.join(w, 'untrimmed.img')
            res = ours(disk.path, timg, '--no-trim')
            check(res['last']['non_trimmed'] > 0, 'untrimmed: non-trimmed bytes left')
            ddrescue(disk.path, timg, timg + '.map', '-r0')
            equal(our_blocks(timg + '.map'), want, 'ddrescue trimming ours: final map')

            # ddrescue's partial copy (no scraping) resumed by us; no area it finished is read.
            rimg, rmap = os.path.join(w, 'theirs.img'), os.path.join(w, 'theirs.img.map')
            ddrescue(disk.path, rimg, rmap, '-n')
            before = our_blocks(rmap)
            check(any(b[2] == '/' for b in before), 'ddrescue -n leaves non-scraped blocks')
            disk.clear_log()
            res = ours(disk.path, rimg)
            equal(res['outcome'], 'completed', 'resuming ddrescue\'s: outcome')
            equal(our_blocks(rmap), want, 'resuming ddrescue\'s: final map')
            common.image_matches_outside(rimg, source, SIZE, BAD, 'resuming ddrescue\'s')
            finished = [(p, p + n) for p, n, s in before if s == '+']
            equal(reads_inside(disk.reads(), finished), [], 'resuming ddrescue\'s: reads of areas it had finished')

    # Retry passes: a sector that fails its copy read and its trimming read, then reads, ends
    # finished after one retry pass and bad without; the sector that never reads is read once
    # more by each pass.
    flaky_at, dead_at = 0x300200, 0x700000
    for retry, flaky_status in ((0, '-'), (2, '+')):
        with FailingDisk(src_path, [Rule.flaky(flaky_at, 512, 2), Rule.eio(dead_at, 512)]) as disk:
            img = os.path.join(w, f'retry-{retry}.img')
            res = ours(disk.path, img, '--retry', str(retry))
            equal(res['outcome'], 'completed', f'retry {retry}: outcome')
            bad = [(dead_at, 512)] + ([(flaky_at, 512)] if flaky_status == '-' else [])
            equal(our_blocks(img + '.map'), common.blocks_around(bad, SIZE), f'retry {retry}: final map')
            common.image_matches_outside(img, source, SIZE, bad, f'retry {retry}')
            dead_reads = [r for r in disk.reads() if r[0] <= dead_at < r[0] + r[1]]
            # The copy read, the trimming read, then one read per retry pass.
            equal(len(dead_reads), 2 + retry, f'retry {retry}: reads of the dead sector')

    # A disk that goes away: the run stops at once, and its mapfile is valid.
    with FailingDisk(src_path, RULES + [Rule.lost_after(60)]) as disk:
        img = os.path.join(w, 'lost.img')
        res = ours(disk.path, img)
        equal(res['outcome'], 'device-lost', 'lost disk: outcome')
        equal(len(disk.reads()), 61, 'lost disk: no read after the one that found it gone')
        equal(run('ddrescuelog', '-t', img + '.map', check=False).returncode, 0, 'lost disk: ddrescuelog -t')
        blocks = our_blocks(img + '.map')
        check(any(b[2] == '?' for b in blocks), 'lost disk: the rest stays non-tried')
    common.finish()


if __name__ == '__main__':
    main()
