# timeout: 300
"""The save of 250 files whose data the disk cannot read (the failing-disk rig fails every read
of the FAT volume's data area): every file is named as failed up to 200 names, all 250 are
counted as errors, no temporary file is left, and the save runs to its end. Then, on a slow
disk as a loop device: a save without a Scan answers "no-scan" while a copy runs, and a stop
still stops the copy."""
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
    lines = dm_cmd(call_line('analyze', {'image': disk.path, 'deletedDir': 'DELETED', 'orphansDir': 'ORPHANS'},
                             id=0),
                   call_line('select', {'folder': '', 'ids': [], 'on': True}, id=1),
                   call_line('save', {'dest': dest, 'partitionDir': 'P{n}'}, id=2))
    reply = [l for l in lines if l.get('id') == 2][0].get('reply', {})
    equal(reply.get('errors'), 250, 'every unreadable file counted')
    equal(reply.get('failed'), names[:200], 'the first 200 names')
    equal((reply.get('copied'), reply.get('skipped'), reply.get('disk_full'), reply.get('cancelled')),
          (0, 0, False, False), 'nothing copied, the save ran to its end')
    left = [n for _, _, files in os.walk(dest) for n in files]
    equal(left, [], 'no file left in the destination')
    final = [l['payload'] for l in lines if l.get('event') == 'save'][-1]
    equal((final['files_done'], final['files_total'], final['bytes_done']), (0, 250, 0), 'final event')

if os.geteuid() != 0:
    print('SKIP (part): the copy on a loop device needs root')
    finish()
src = os.path.join(w, 'slow.img')
with open(src, 'wb') as f:
    f.write(bytes(8 << 20))
with FailingDisk(src, [Rule.slow(0, 8 << 20, 4)], loop=True) as disk, DmCmd() as d:
    d.send('start_copy', {'source': disk.path, 'image': os.path.join(w, 'copy.img'), 'fragile': False}, id='c',
           asynchronous=True)
    d.until(lambda l: l.get('event') == 'copy')
    d.send('save', {'dest': os.path.join(w, 'never'), 'partitionDir': 'P{n}'}, id='s')
    got = d.until(lambda l: l.get('id') == 's')[-1]
    equal(got.get('error'), {'code': 'no-scan', 'detail': ''}, 'save without a Scan')
    d.send('stop', id='x')
    copy = d.until(lambda l: l.get('id') == 'c')[-1].get('reply', {})
    equal(copy.get('outcome'), 'cancelled', 'the stop after the refused save still stops the copy')
    check(not os.path.exists(os.path.join(w, 'never')), 'the refused save made no folder')
finish()
