# timeout: 300
"""The save of 250 files whose data the disk cannot read (the failing-disk rig fails every read
of the FAT volume's data area): every file is named as failed up to 200 names, all 250 are
counted as errors, no temporary file is left, and the save runs to its end."""
import json
import os
import struct
from common import *
from failing_disk import FailingDisk, Rule

need_tools('mkfs.vfat', 'mcopy')
w = workdir()
img = os.path.join(w, 'fat.img')
run('mkfs.vfat', '-F', '16', '-s', '1', '-C', img, '16384')
names = [f'F{i:03}.TXT' for i in range(250)]
for n in names:
    with open(os.path.join(w, n), 'wb') as f:
        f.write(n.encode() * 60)
run('mcopy', '-i', img, *[os.path.join(w, n) for n in names], '::')
with open(img, 'rb') as f:
    boot = f.read(512)
reserved, = struct.unpack_from('<H', boot, 14)
fats = boot[16]
root_entries, = struct.unpack_from('<H', boot, 17)
fat_sectors, = struct.unpack_from('<H', boot, 22)
data_start = (reserved + fats * fat_sectors) * 512 + root_entries * 32
size = os.path.getsize(img)

with FailingDisk(img, [Rule.eio(data_start, size - data_start)]) as disk:
    dest = os.path.join(w, 'out')
    r = run(DM_INSPECT, 'analyze', disk.path, '--then', json.dumps(dict(cmd='select', folder='', ids=[], on=True)),
            '--then', json.dumps(dict(cmd='save', dest=dest, partitionDir='P{n}')), check=False)
    lines = [json.loads(l) for l in r.stdout.decode().splitlines()]
    reply = lines[-1].get('reply', lines[-1])
    equal(reply.get('errors'), 250, 'every unreadable file counted')
    equal(reply.get('failed'), names[:200], 'the first 200 names')
    equal((reply.get('copied'), reply.get('skipped'), reply.get('disk_full'), reply.get('cancelled')),
          (0, 0, False, False), 'nothing copied, the save ran to its end')
    left = [n for _, _, files in os.walk(dest) for n in files]
    equal(left, [], 'no file left in the destination')
    final = [l['payload'] for l in lines if l.get('event') == 'save'][-1]
    equal((final['files_done'], final['files_total'], final['bytes_done']), (0, 250, 0), 'final event')
finish()
