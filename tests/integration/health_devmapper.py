# timeout: 120
"""The health check's read probe on real failing and slow block devices: device-mapper "error"
and "delay" targets over a loop device put bad and slow ranges under chosen probe points."""
import os
import shutil
import stat
from common import *

need_root()
need_tools('losetup', 'dmsetup', 'truncate')
# Targets are listed only once loaded; the kernel may have them as modules.
if shutil.which('modprobe'):
    for module in ('dm-mod', 'dm-delay'):
        run('modprobe', '-q', module, check=False)
targets = run('dmsetup', 'targets', check=False)
if targets.returncode != 0:
    skip('no device-mapper in this kernel')
have = {l.split()[0] for l in targets.stdout.decode().splitlines() if l.strip()}
if not {'linear', 'error'} <= have:
    skip('device-mapper lacks the linear or error target')

MIB = 1 << 20
SIZE = 66 * MIB  # points about 1.03 MiB apart: a small range lies under exactly one probe read
SECTORS = SIZE // 512


def probe_positions(size):
    span = max(size - MIB, 0)
    out = []
    for k in range(64):
        p = span * k // 63 // 4096 * 4096
        if not out or out[-1] != p:
            out.append(p)
    return out


POINTS = probe_positions(SIZE)
w = workdir()
img = os.path.join(w, 'disk.img')
run('truncate', '-s', str(SIZE), img)


def table(loop, bad=(), slow=(), delay_ms=1600):
    """A table over the whole loop device with 8 bad (or slow) sectors 4 KiB into each chosen point."""
    marks = sorted([(POINTS[k] // 512 + 8, 'error') for k in bad] + [(POINTS[k] // 512 + 8, 'delay') for k in slow])
    lines, at = [], 0
    for start, kind in marks:
        if start > at:
            lines.append(f'{at} {start - at} linear {loop} {at}')
        lines.append(f'{start} 8 error' if kind == 'error' else f'{start} 8 delay {loop} {start} {delay_ms}')
        at = start + 8
    lines.append(f'{at} {SECTORS - at} linear {loop} {at}')
    return '\n'.join(lines) + '\n'


def dm_health(loop, name, **ranges):
    run('dmsetup', 'create', name, input=table(loop, **ranges).encode())
    try:
        path = f'/dev/mapper/{name}'
        if not os.path.exists(path):  # no udev here: make the node ourselves
            major, minor = run('dmsetup', 'info', '-c', '--noheadings', '-o', 'major,minor', name).stdout.decode().strip().split(':')
            path = os.path.join(w, name)
            os.mknod(path, 0o600 | stat.S_IFBLK, os.makedev(int(major), int(minor)))
        lines = inspect('health', path)
        return [l for l in lines if l.get('event') == 'health'], lines[-1]
    finally:
        run('dmsetup', 'remove', name, check=False)


with loop_device(img) as loop:
    base = f'dm-health-{os.getpid()}'

    events, r = dm_health(loop, base + '-bad', bad=(10, 30))
    equal((r['verdict'], r['probe'], r['tried'], r['errors'], r['lost']), ('failing', 'failing', 64, 2, False),
          'two bad areas: every point read, two errors')
    equal(len(events), 64, 'two bad areas: events')

    events, r = dm_health(loop, base + '-worse', bad=(5, 6, 7))
    equal((r['verdict'], r['tried'], r['errors'], r['lost']), ('failing', 8, 3, False), 'three errors stop the probe')
    equal(events[-1], {'event': 'health', 'done': 8, 'total': 64}, 'three errors: last event')

    if 'delay' in have:
        events, r = dm_health(loop, base + '-slow', slow=(20,))
        equal((r['verdict'], r['probe'], r['tried'], r['errors'], r['slow']), ('slow', 'slow', 64, 0, 1),
              'a slow range: one slow read')
        check(r['slowest_ms'] >= 1500, f'slowest read {r["slowest_ms"]} ms')
    else:
        print('no delay target: slow range not checked')
finish()
