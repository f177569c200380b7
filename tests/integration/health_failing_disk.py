# timeout: 120
"""The health check's read probe against a real failing block device: the FUSE failing disk
through a read-only loop device, with bad and slow ranges under chosen probe points and a disk
that is pulled part way through the probe."""
import json
import os
import subprocess

import common
from common import check, equal
from failing_disk import FailingDisk, Rule, need_rig

MIB = 1 << 20
SIZE = 66 * MIB  # points about 1.03 MiB apart: a small range lies under exactly one probe read


def probe_positions(size):
    span = max(size - MIB, 0)
    out = []
    for k in range(64):
        p = span * k // 63 // 4096 * 4096
        if not out or out[-1] != p:
            out.append(p)
    return out


POINTS = probe_positions(SIZE)


def under(k):
    """Eight sectors 4 KiB into probe point k."""
    return POINTS[k] + 4096, 4096


def health(dev, act=None):
    """dm-inspect health with --step; act(n) runs after the n-th event. Gives (events, report)."""
    p = subprocess.Popen([common.DM_INSPECT, 'health', dev, '--step'], stdin=subprocess.PIPE,
                         stdout=subprocess.PIPE, env=common.ENV, text=True)
    events, report = [], None
    for line in p.stdout:
        j = json.loads(line)
        if j.get('event') == 'health':
            events.append((j['done'], j['total']))
            if act:
                act(len(events))
            try:
                p.stdin.write('\n')
                p.stdin.flush()
            except BrokenPipeError:
                pass
        else:
            report = j
    p.wait()
    return events, report


def on_failing_disk(img, rules, act=None):
    with FailingDisk(img, rules, loop=True) as disk:
        return health(disk.path, act and (lambda n: act(disk, n)))


def main():
    common.need_root()
    need_rig(loop=True)
    w = common.workdir()
    img = os.path.join(w, 'disk.img')
    with open(img, 'wb') as f:
        f.truncate(SIZE)

    events, r = on_failing_disk(img, [Rule.eio(*under(10)), Rule.eio(*under(30))])
    equal((r['verdict'], r['probe'], r['tried'], r['errors'], r['lost']), ('failing', 'failing', 64, 2, False),
          'two bad areas: every point read, two errors')
    equal(events, [(k, 64) for k in range(1, 65)], 'two bad areas: events')

    events, r = on_failing_disk(img, [Rule.eio(*under(k)) for k in (5, 6, 7)])
    equal((r['verdict'], r['tried'], r['errors'], r['lost']), ('failing', 8, 3, False), 'three errors stop the probe')
    equal(events[-1], (8, 64), 'three errors: last event')

    events, r = on_failing_disk(img, [Rule.slow(*under(20), 1600)])
    equal((r['verdict'], r['probe'], r['tried'], r['errors'], r['slow']), ('slow', 'slow', 64, 0, 1),
          'a slow range: one slow read')
    check(r['slowest_ms'] >= 1500, f'a slow range: slowest read {r["slowest_ms"]} ms')

    # A bad range, then the disk is pulled after the fifth point: the sixth read finds it gone.
    def pull(disk, n):
        if n == 5:
            disk.unplug()
    events, r = on_failing_disk(img, [Rule.eio(*under(2))], pull)
    equal((r['lost'], r['verdict'], r['probe'], r['tried'], r['errors']), (True, 'failing', 'failing', 6, 2),
          'a disk pulled part way is lost, not healthy')
    equal(len(events), 6, 'pulled: events up to the read that found it gone')
    common.finish()


if __name__ == '__main__':
    main()
