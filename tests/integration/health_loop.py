# timeout: 120
"""The health check on real loop devices: a healthy disk, a stop part way, a disk that goes
away during the probe, and the S.M.A.R.T. query chain against a device without pass-through."""
import json
import os
import subprocess
from common import *

need_tools('losetup', 'truncate')
w = workdir()
SIZE = 8 << 20


def make_image(name):
    path = os.path.join(w, name)
    with open(path, 'wb') as f:
        f.write(os.urandom(SIZE))
    return path


def health(dev, act=None):
    """Runs dm-inspect health with --step; act(n) runs after the n-th event and may return
    "cancel". Gives (events, report)."""
    p = subprocess.Popen([DM_INSPECT, 'health', dev, '--step'], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         env=ENV, text=True)
    events, report = [], None
    for line in p.stdout:
        j = json.loads(line)
        if j.get('event') == 'health':
            events.append((j['done'], j['total']))
            answer = act(len(events)) if act else None
            try:
                p.stdin.write((answer or '') + '\n')
                p.stdin.flush()
            except BrokenPipeError:
                pass
        else:
            report = j
    p.wait()
    return events, report


img = make_image('healthy.img')
with loop_device(img) as dev:
    before = device_writes(dev)
    events, r = health(dev)
    equal(events, [(k, 64) for k in range(1, 65)], 'healthy: one event per point')
    equal((r['verdict'], r['probe'], r['tried'], r['errors'], r['slow'], r['lost'], r['cancelled']),
          ('healthy', 'healthy', 64, 0, 0, False, False), 'healthy: report')
    equal(r['size'], SIZE, 'healthy: size')
    check(r['bytes_per_sec'] > 0, 'healthy: a read rate')
    equal(r['smart'], {'unavailable': 'not-supported', 'kind': '', 'verdict': '', 'power_on_hours': None,
                       'temperature_c': None, 'findings': [], 'attributes': []}, 'loop disk: no health records asked')

    # Under another name the bus is unknown: the whole chain goes to the kernel, and a loop
    # device, which has no SCSI or NVMe layer, answers "not supported".
    link = os.path.join(w, 'disk-link')
    os.symlink(dev, link)
    _, r = health(link)
    equal(r['smart']['unavailable'], 'not-supported', 'chain on a loop device')
    equal(r['verdict'], 'healthy', 'chain on a loop device: verdict')

    events, r = health(dev, lambda n: 'cancel' if n == 3 else None)
    equal(len(events), 3, 'stopped: events')
    equal((r['tried'], r['cancelled'], r['errors'], r['lost']), (3, True, 0, False), 'stopped after the third point')
    equal(device_writes(dev), before, 'nothing written to the device')

img = make_image('vanishing.img')
with loop_device(img) as dev:
    def unplug(n):
        if n == 2:
            # The disk's size drops to nothing, as an unplugged USB disk's does.
            run('truncate', '-s', '0', img)
            run('losetup', '-c', dev)
    events, r = health(dev, unplug)
    equal((r['lost'], r['verdict'], r['probe'], r['tried'], r['errors']), (True, 'failing', 'failing', 3, 1),
          'a disk that goes away is lost, not healthy')
    equal(len(events), 3, 'lost: events up to the read that found it gone')

r = inspect('health', os.path.join(w, 'no-such-disk'), check=False)
equal(r, [{'error': 'device-lost', 'detail': 'No such file or directory (os error 2)'}], 'missing device')
finish()
