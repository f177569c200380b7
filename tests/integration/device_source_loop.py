# timeout: 120
"""DeviceSource on real block devices: 512- and 4096-byte-sector loop devices, read-only."""
import hashlib
import os
import random
from common import *

need_tools('losetup')
w = workdir()
img = os.path.join(w, 'disk.img')
data = random.Random(5).randbytes(4 << 20)
with open(img, 'wb') as f:
    f.write(data)


def write_count(dev):
    # /sys/block/NAME/stat: field 5 is writes completed, field 7 sectors written
    f = open(f'/sys/block/{os.path.basename(dev)}/stat').read().split()
    return int(f[4]), int(f[6])


for sector in (512, 4096):
    with loop_device(img, '--sector-size', str(sector)) as dev:
        info = inspect('source', dev)[0]
        equal(info, {'len': len(data), 'sector_size': sector, 'block_device': True}, f'{sector}: source')
        before = write_count(dev)
        cases = [(1000, 100), (1024, 100), (4095, 2), (0, 4096), (12345, 70000), (len(data) - 10, 100),
                 (len(data), 10), (3, 1 << 20)]
        for off, n in cases:
            got = run(DM_INSPECT, 'read', dev, off, n).stdout
            want = data[off:off + n]
            check(got == want, f'{sector}: read {n} at {off} gave {len(got)} bytes, want {len(want)}')
        equal(write_count(dev), before, f'{sector}: nothing written to the device')
equal(hashlib.sha256(open(img, 'rb').read()).hexdigest(), hashlib.sha256(data).hexdigest(), 'image unchanged')
finish()
