# timeout: 300
"""The save on a real multi-volume image (FAT16 with a deleted file, NTFS, a photo found only by
the deep search), through dm-cmd (analyze, select, save): every saved file equal to The Sleuth
Kit's icat of the same file with its mtime, the per-partition and deleted / carved folders, run
again, stopped, killed and run again, hostile names and partition folders. With root: the
destination on the source disk (directly, through a link, through a bind mount) and a
destination that fills (a small ext4 on a loop device)."""
import json
import os
import signal
import subprocess
import time
from common import *

need_tools('sfdisk', 'mkfs.vfat', 'mkntfs', 'ntfscp', 'mcopy', 'mmd', 'mdel', 'fls', 'icat')
CONVERT = '/usr/bin/convert'
if not os.path.exists(CONVERT):
    skip('ImageMagick (convert) is missing')
w = workdir()


def calls(dest, asynchronous=False, **kw):
    """analyze with the deep search, everything selected, then save: dm-cmd input lines."""
    return [call_line('analyze', {'image': img, 'deletedDir': 'DELETED', 'orphansDir': 'ORPHANS',
                                  'carvedDir': 'CARVED'}, id=0),
            call_line('select', {'folder': '', 'ids': [], 'on': True}, id=1),
            call_line('save', dict(dest=dest, **kw), id=2, asynchronous=asynchronous)]


def save(img_unused, dest, **kw):
    """(save events, reply or error) of one analysis, everything selected, then the save."""
    out = dm_cmd(*calls(dest, **kw))
    events = [l['payload'] for l in out if l.get('event') == 'save']
    last = [l for l in out if l.get('id') == 2][0]
    return events, last.get('reply', last.get('error', last.get('refused')))


def tree(root):
    """{relative path: (bytes, mtime, inode)} of every file below root."""
    out = {}
    for d, _, files in os.walk(root):
        for n in files:
            if n == '.dunmarrow-save':  # the save's own record of what it wrote
                continue
            p = os.path.join(d, n)
            st = os.stat(p)
            with open(p, 'rb') as f:
                out[os.path.relpath(p, root)] = (f.read(), int(st.st_mtime), st.st_ino)
    return out


def data(n, seed):
    return bytes((i * seed + i // 7) & 0xFF for i in range(n))


def write(path, b):
    with open(path, 'wb') as f:
        f.write(b)
    return path


photo = os.path.join(w, 'photo.jpg')
run(CONVERT, '-size', '64x48', 'xc:#c81e5a', '-quality', '90', photo)
notes = write(os.path.join(w, 'notes.txt'), data(5000, 3))
gone = write(os.path.join(w, 'gone.doc'), data(3000, 5))
big = write(os.path.join(w, 'big.bin'), data(12 << 20, 11))
after = write(os.path.join(w, 'after.txt'), data(700, 13))
long_name = 'é' * 150 + '.txt'  # 304 bytes in UTF-8, 154 characters: a valid long name on FAT
hostile_fat = {'lpt1.txt': data(11, 17), 'aux.txt': data(12, 19), long_name: data(13, 23), 'Twin.txt': data(14, 29),
               '．．': data(15, 31), 'a∕b': data(16, 37)}

# MBR: FAT16 (p1), NTFS (p2), unformatted (p3) holding a photo for the deep search.
img = os.path.join(w, 'mbr.img')
run('truncate', '-s', '80M', img)
run('sfdisk', '-q', 'mbr.img', input=b'''label: dos
unit: sectors
mbr.img1 : start=2048, size=16384, type=6
mbr.img2 : start=18432, size=65536, type=7
mbr.img3 : start=83968, size=16384, type=83
''', cwd=w)
FAT_AT, NTFS_AT, RAW_AT = 2048, 18432, 83968
run('mkfs.vfat', '-F', '16', '-s', '1', '--offset=2048', '--invariant', img, '8192')
fat = f'{img}@@{FAT_AT * 512}'
run('mmd', '-i', fat, '::DOCS', '::same')
run('mcopy', '-m', '-i', fat, photo, '::PHOTO.JPG')
run('mcopy', '-m', '-i', fat, notes, '::DOCS/notes.txt')
run('mcopy', '-m', '-i', fat, notes, '::same/inside.txt')
for name, b in hostile_fat.items():
    run('mcopy', '-m', '-i', fat, write(os.path.join(w, 'h'), b), '::' + name)
run('mcopy', '-m', '-i', fat, gone, '::gone.doc')
run('mdel', '-i', fat, '::gone.doc')
ntfs = os.path.join(w, 'p.ntfs')
run('truncate', '-s', '32M', ntfs)
run('mkntfs', '-F', '-Q', '-q', '-p', str(NTFS_AT), '-H', '255', '-S', '63', ntfs)
for src, name in ((notes, 'report.txt'), (big, 'big.bin'), (after, 'after.txt'),
                  (write(os.path.join(w, 't'), data(18, 41)), 'twin.TXT'),
                  (write(os.path.join(w, 's'), data(19, 43)), 'same')):
    run('ntfscp', '-q', ntfs, src, name)
run('dd', f'if={ntfs}', f'of={img}', 'bs=512', f'seek={NTFS_AT}', 'conv=notrunc', 'status=none')
with open(img, 'r+b') as f, open(photo, 'rb') as p:
    f.seek(RAW_AT * 512 + 8192)
    f.write(p.read())
with open(photo, 'rb') as f:
    photo_bytes = f.read()


def fls_files(sector):
    """{path as fls prints it, without a leading "_" of deleted FAT names: (inode, mtime)}."""
    out = {}
    for line in run('fls', '-r', '-m', '/', '-o', sector, img).stdout.decode().splitlines():
        f = line.split('|')
        if not f[3].startswith('r/') or '($FILE_NAME)' in f[1] or ':' in f[1].split('/')[-1]:
            continue
        name = f[1].lstrip('/')
        out[name[:-len(' (deleted)')] if name.endswith(' (deleted)') else name] = (f[2], int(f[8]))
    return out


def fnv1a(b):
    h = 14695981039346656037
    for c in b:
        h = ((h ^ c) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return h


def saved_name(name):
    """The name a file of this image is saved under: reserved names get "_" in front, names over
    255 bytes are cut and tagged with a hash of the whole name, keeping a short extension."""
    stem = name.split('.')[0].upper()
    if stem in ('CON', 'PRN', 'AUX', 'NUL') or (len(stem) == 4 and stem[:3] in ('COM', 'LPT') and stem[3].isdigit()):
        name = '_' + name
    b = name.encode()
    if len(b) <= 255:
        return name
    dot = b.rfind(b'.')
    ext = b[dot:] if dot > 0 and len(b) - dot <= 32 else b''
    tag = b'~%016x' % fnv1a(b)
    stem = b[:len(b) - len(ext)][:255 - len(tag) - len(ext)].decode(errors='ignore').encode()
    return (stem + tag + ext).decode()


fls = {part: {'/'.join(saved_name(c) for c in k.split('/')): v for k, v in fls_files(at).items()}
       for part, at in ((1, FAT_AT), (2, NTFS_AT))}
sector_of = {1: FAT_AT, 2: NTFS_AT}


def icat(part, inode):
    return run('icat', '-o', sector_of[part], img, inode).stdout


def oracle(rel):
    """(bytes, mtime or None) that The Sleuth Kit gives for a saved file's relative path."""
    parts = rel.split('/')
    if parts[0] == 'CARVED':
        return photo_bytes, None
    part = int(parts[0].split()[-1])
    path = '/'.join(parts[1:])
    if parts[1] == 'DELETED':
        # FAT loses a deleted name's first letter; both readers put "_" there.
        path = '/'.join(parts[2:])
    inode, mtime = fls[part][path]
    return icat(part, inode), mtime


# A complete save: layout, bytes, mtimes, events, counts.
dest = os.path.join(w, 'out')
events, reply = save(img, dest, partitionDir='Partition {n}')
saved = tree(dest)
n_files = len(saved)
equal(reply['copied'], n_files, 'every selected file written')
equal((reply['skipped'], reply['errors'], reply['failed'], reply['cancelled'], reply['disk_full']),
      (0, 0, [], False, False), 'complete save counts')
equal(list(reply.keys()), ['copied', 'copied_bytes', 'skipped', 'errors', 'failed', 'disk_full', 'cancelled',
                           'dest', 'elapsed_secs', 'faulty', 'faulty_files', 'skipped_bytes', 'reasons'],
      'result keys in order')
equal(reply['copied_bytes'], sum(len(v[0]) for v in saved.values()), 'copied bytes')
for rel in ('Partition 1/PHOTO.JPG', 'Partition 1/DOCS/notes.txt', 'Partition 1/DELETED/_one.doc',
            'Partition 2/report.txt', 'Partition 2/big.bin', 'CARVED/jpg/f0000083984.jpg'):
    check(rel in saved, f'{rel} saved')
check(all('.partial' not in k for k in saved), 'no temporary file left')
for rel, (b, mtime, _) in sorted(saved.items()):
    want, want_mtime = oracle(rel)
    check(b == want, f'{rel}: same bytes as icat')
    if want_mtime is not None:
        equal(mtime, want_mtime, f'{rel}: mtime')
final = events[-1]
equal((final['files_done'], final['files_total'], final['bytes_done'], final['bytes_total']),
      (n_files, n_files, reply['copied_bytes'], reply['copied_bytes']), 'final event')
check(len(events) >= 2 and events[0]['files_done'] == 1, 'a running event at once, then the final one')

# Run again: everything skipped, nothing rewritten.
events, reply = save(img, dest, partitionDir='Partition {n}')
equal((reply['copied'], reply['skipped'], reply['copied_bytes']), (0, n_files, 0), 'run again: all skipped')
equal(tree(dest), saved, 'run again: same files, inodes and mtimes')
equal(events[-1]['files_done'], n_files, 'run again: final event counts the skipped files')

# Stopped as it starts (the stop follows the save at once; the small files go too fast to
# aim a stop between them): nothing failed, the final event still sent, a second run completes.
stopped = os.path.join(w, 'stopped')
with DmCmd() as d:
    for line in calls(stopped, asynchronous=True, partitionDir='Partition {n}'):
        d.proc.stdin.write((line + '\n').encode())
    d.send('stop')
    out = d.until(lambda l: l.get('id') == 2)
    events = [l['payload'] for _, l in d.lines if l.get('event') == 'save']
    reply = out[-1]['reply']
check(reply['cancelled'] and not reply['disk_full'], 'stop: cancelled')
equal((reply['errors'], reply['failed']), (0, []), 'stop: nothing failed')
part = tree(stopped)
equal(len(part), reply['copied'], 'stop: only the copied files are there')
check(reply['copied'] < n_files, 'stop: the save ended early')
check(all(v[0] == saved[k][0] for k, v in part.items()), 'stop: what is there is whole')
equal(events[-1]['files_done'], reply['copied'], 'stop: final event')
events, reply = save(img, stopped, partitionDir='Partition {n}')
equal((reply['skipped'], reply['copied']), (len(part), n_files - len(part)), 'after a stop: the rest is written')
equal({k: v[0] for k, v in tree(stopped).items()}, {k: v[0] for k, v in saved.items()}, 'after a stop: complete')

# Killed while the 12 MiB file is being written, then run again.
killed = os.path.join(w, 'killed')
p = subprocess.Popen([DM_CMD], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=ENV)
p.stdin.write(('\n'.join(calls(killed, partitionDir='Partition {n}')) + '\n').encode())
p.stdin.flush()
caught = False
deadline = time.time() + 60
while p.poll() is None and time.time() < deadline:
    d = os.path.join(killed, 'Partition 2')
    if os.path.isdir(d) and any(n.startswith('.dunmarrow-') and n.endswith('.partial') for n in os.listdir(d)):
        p.send_signal(signal.SIGKILL)
        caught = True
        break
    time.sleep(0.001)
if not caught:
    p.stdin.close()
p.wait()
print(f'killed during big.bin: {caught}')
for rel, v in tree(killed).items():
    if not rel.endswith('.partial'):
        check(v[0] == saved[rel][0], f'after SIGKILL: {rel} is whole')
events, reply = save(img, killed, partitionDir='Partition {n}')
equal(reply['errors'], 0, 'after SIGKILL: run again without errors')
after_kill = {k: v[0] for k, v in tree(killed).items()}
equal(after_kill, {k: v[0] for k, v in saved.items()}, 'after SIGKILL and a second run: complete, no unfinished file left')

# Hostile names, merged partitions and hostile partition folders: all inside, all accounted for.
for pattern in ('Merged', '../{n}', '/', '..', '{n}/../..'):
    box = os.path.join(w, 'box')
    os.mkdir(box)
    hostile = os.path.join(box, 'dest')
    events, reply = save(img, hostile, partitionDir=pattern)
    got = tree(hostile)
    equal((reply['copied'], reply['errors'], len(got)), (n_files, 0, n_files), f'{pattern!r}: every file saved')
    equal(sorted(os.listdir(box)), ['dest'], f'{pattern!r}: nothing beside the destination')
    equal(sorted(v[0] for v in got.values()), sorted(v[0] for v in saved.values()), f'{pattern!r}: same contents')
    check(all(len(c.encode()) <= 255 for k in got for c in k.split('/')), f'{pattern!r}: names within 255 bytes')
    if pattern == 'Merged':
        names = set(got)
        check({'Merged/Twin.txt', 'Merged/twin (2).TXT'} <= names, 'case twins of two partitions kept apart')
        check({'Merged/same/inside.txt', 'Merged/same (2)'} <= names, 'a file where a folder goes kept apart')
    subprocess.run(['rm', '-rf', box])

# Hostile folder names for the deleted and carved files pass the name sanitiser once, at the
# analysis: they stay one folder inside the destination.
box = os.path.join(w, 'box')
os.mkdir(box)
out = dm_cmd(call_line('analyze', {'image': img, 'deletedDir': '..', 'orphansDir': '/abs', 'carvedDir': 'Found/../x'},
                       id=0),
             call_line('select', {'folder': '', 'ids': [], 'on': True}, id=1),
             call_line('save', {'dest': os.path.join(box, 'dest'), 'partitionDir': 'P{n}'}, id=2))
reply = [l for l in out if l.get('id') == 2][0]['reply']
got = tree(os.path.join(box, 'dest'))
equal((reply['copied'], reply['errors'], len(got)), (n_files, 0, n_files), 'hostile folders: every file saved')
equal(sorted(os.listdir(box)), ['dest'], 'hostile folders: nothing beside the destination')
check('P1/_/_one.doc' in got, 'the deleted folder ".." becomes "_"')
check(any(k.startswith('Found_.._x/jpg/') for k in got), 'the carved folder "Found/../x" becomes "Found_.._x"')
subprocess.run(['rm', '-rf', box])

if os.geteuid() != 0:
    print('SKIP (part): the destination checks and the full destination need root and loop devices')
    finish()

# The destination on the source disk, directly, through a link and through a bind mount: a
# disk whose whole device holds a file system, mounted.
src = os.path.join(w, 'source.img')
run('truncate', '-s', '8M', src)
run('mkfs.ext4', '-q', '-F', src)
with loop_device(src) as dev:
    mnt = os.path.join(w, 'mnt')
    os.mkdir(mnt)
    run('mount', dev, mnt)
    link = os.path.join(w, 'link')
    os.symlink(mnt, link)
    bind = os.path.join(w, 'bind')
    os.mkdir(bind)
    run('mount', '--bind', mnt, bind)
    try:
        before = sorted(os.listdir(mnt))
        for d in (os.path.join(mnt, 'out'), os.path.join(link, 'out'), os.path.join(bind, 'out')):
            events, reply = save(img, d, partitionDir='Partition {n}', avoidDisk=dev)
            equal(reply.get('code'), 'destination-on-source', f'{d} refused')
            equal(events, [], f'{d}: no event')
        equal(sorted(os.listdir(mnt)), before, 'nothing written to the source')
        events, reply = save(img, os.path.join(w, 'elsewhere'), partitionDir='Partition {n}', avoidDisk=dev)
        equal(reply.get('copied'), n_files, 'another disk is accepted')
    finally:
        run('umount', bind, check=False)
        run('umount', mnt, check=False)

# A destination that fills: big.bin does not fit; what came before stays whole.
small = os.path.join(w, 'small.ext4')
run('truncate', '-s', '6M', small)
run('mkfs.ext4', '-q', '-F', '-O', '^has_journal', '-b', '1024', '-m', '0', small)
with loop_device(small) as dev:
    full_mnt = os.path.join(w, 'full')
    os.mkdir(full_mnt)
    run('mount', dev, full_mnt)
    try:
        events, reply = save(img, full_mnt, partitionDir='Partition {n}')
        equal((reply['disk_full'], reply['failed'], reply['errors'], reply['cancelled']),
              (True, ['big.bin'], 0, False), 'full: big.bin named, not counted as an error')
        got = tree(full_mnt)
        got.pop('lost+found', None)
        equal(len(got), reply['copied'], 'full: the copied files are there, nothing else')
        check(all(v[0] == saved[k][0] for k, v in got.items()), 'full: what was saved is whole')
        check('Partition 2/after.txt' not in got, 'full: the next file is not tried')
        equal(events[-1]['files_done'], reply['copied'], 'full: final event')
    finally:
        run('umount', full_mnt, check=False)

# The same with small files only, which are written beside the reading: the disk fills inside
# one of them; every file before it is whole, none after it is kept, no temporary file is left.
many = os.path.join(w, 'many.img')
run('truncate', '-s', '16M', many)
run('mkfs.vfat', '-F', '16', '--invariant', many)
small_files = {f'f{i:03d}.bin': data(60000 + i, 47 + i) for i in range(160)}
paths = [write(os.path.join(w, n), b) for n, b in small_files.items()]
run('mcopy', '-m', '-i', many, *paths, '::')
run('truncate', '-s', '6M', small)
run('mkfs.ext4', '-q', '-F', '-O', '^has_journal', '-b', '1024', '-m', '0', small)
with loop_device(small) as dev:
    run('mount', dev, full_mnt)
    try:
        out = dm_cmd(call_line('analyze', {'image': many, 'deletedDir': 'DELETED', 'orphansDir': 'ORPHANS'}, id=0),
                     call_line('select', {'folder': '', 'ids': [], 'on': True}, id=1),
                     call_line('save', {'dest': full_mnt, 'partitionDir': 'P{n}'}, id=2))
        reply = [l for l in out if l.get('id') == 2][0]['reply']
        equal((reply['disk_full'], len(reply['failed']), reply['errors']), (True, 1, 0), 'small files: full')
        got = {k: v[0] for k, v in tree(full_mnt).items() if not k.startswith('lost+found')}
        names = sorted(small_files)
        copied = reply['copied']
        check(0 < copied < len(names), f'small files: some saved ({copied})')
        equal(reply['failed'], [names[copied]], 'small files: the file that filled the disk is named')
        equal(got, {n: small_files[n] for n in names[:copied]}, 'small files: those before it whole, none after')
    finally:
        run('umount', full_mnt, check=False)

finish()
