# timeout: 150
"""Hostile folders, files and arguments through build/dm-cmd. The source disk is a loop device
with a mounted ext4 volume; every link below points either at a file of the user's or into that
volume, and afterwards each link's target is unchanged byte for byte and nothing new is on the
source volume. Also: the two cards of one size behind one reader (the second is refused, the
first's copy untouched, existing_copy no copy for it), the user's own file at the image's name,
NUL characters in paths, FIFOs and character devices as sources and images (an answer at once,
never a hang), write_report's refusals and free names, the modes of what a copy makes, and the mapfile read
back by GNU ddrescue's tools."""
import os
import random
import stat

from common import *

need_root()
need_tools('losetup', 'mkfs.ext4', 'mount', 'umount', 'mkfs.vfat', 'mcopy', 'mmd', 'ddrescuelog', 'ddrescue')
if not os.path.exists(DM_CMD):
    skip('no build/dm-cmd in this build')
w = workdir()


def call(cmd, args=None, id=None):
    return {'cmd': cmd, 'args': args or {}, 'id': id if id is not None else cmd}


def answers(out):
    return {l['id']: l.get('reply', l.get('error', l.get('refused'))) for l in out if 'id' in l}


def tree(root):
    """Every entry below root with its bytes (files), its target (links) or its kind."""
    out = {}
    for d, dirs, files in os.walk(root):
        for n in dirs + files:
            p = os.path.join(d, n)
            rel = os.path.relpath(p, root)
            if os.path.islink(p):
                out[rel] = 'link:' + os.readlink(p)
            elif os.path.isfile(p):
                with open(p, 'rb') as f:
                    out[rel] = f.read()
            else:
                out[rel] = 'folder'
    return out


def write(path, data):
    with open(path, 'wb') as f:
        f.write(data)


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def mode(path):
    return stat.S_IMODE(os.lstat(path).st_mode)


# The image the save reads from: a FAT volume with a photo in DCIM.
fat = os.path.join(w, 'card.img')
run('mkfs.vfat', '-F', '16', '-C', fat, '16384')
run('mmd', '-i', fat, '::DCIM')
photo = os.path.join(w, 'photo.jpg')
write(photo, b'\xff\xd8\xff\xe0' + random.Random(1).randbytes(3000) + b'\xff\xd9')
run('mcopy', '-i', fat, photo, '::DCIM/PHOTO.JPG')
run('mcopy', '-i', fat, photo, '::ROOT.JPG')

# Two disks of one size with different bytes: the second card behind the same reader.
SIZE = 8 << 20
disk_a, disk_b = os.path.join(w, 'a.img'), os.path.join(w, 'b.img')
for path, seed in ((disk_a, 1), (disk_b, 2)):
    write(path, random.Random(seed).randbytes(SIZE))
    run('mkfs.ext4', '-q', '-F', '-E', 'nodiscard', path)
user_file = os.path.join(w, 'victim.txt')
write(user_file, b'the user\'s own bytes')

with loop_device(disk_a) as dev_a, loop_device(disk_b, '-r') as dev_b:
    src = os.path.join(w, 'source volume')
    os.mkdir(src)
    if run('mount', '-t', 'ext4', dev_a, src, check=False).returncode != 0:
        skip('cannot mount ext4 here')
    try:
        on_source = os.path.join(src, 'kept.bin')
        write(on_source, b'on the source')
        os.mkdir(os.path.join(src, 'folder'))
        os.sync()
        source_before = tree(src)
        dest = os.path.join(w, 'dest')
        os.mkdir(dest)

        # --- Links, FIFOs, devices and folders at every output name of a copy.
        cases = []
        for n, (what, place) in enumerate([
                ('link to a user file', lambda p: os.symlink(user_file, p)),
                ('link into the source volume', lambda p: os.symlink(on_source, p)),
                ('link to /dev/null', lambda p: os.symlink('/dev/null', p)),
                ('FIFO', lambda p: os.mkfifo(p)),
                ('folder', lambda p: os.mkdir(p))]):
            image = os.path.join(dest, f'image{n}.img')
            place(image)
            cases.append((f'{what} at the image name', image, image))
            image = os.path.join(dest, f'tmp{n}.img')
            place(image + '.map.tmp')
            cases.append((f'{what} at the temporary mapfile', image, image + '.map.tmp'))
            if what != 'folder':
                image = os.path.join(dest, f'map{n}.img')
                place(image + '.map')
                cases.append((f'{what} at the mapfile', image, image + '.map'))
        out = answers(dm_cmd(*[call('start_copy', {'source': dev_b, 'image': image, 'fragile': False}, id=what)
                               for what, image, _ in cases]))
        for what, image, at in cases:
            got = out.get(what) or {}
            check(got.get('code') == 'invalid' and got.get('detail', '').startswith(at + ' is '),
                  f'{what}: refused naming {at}: {got}')
        equal(read(user_file), b'the user\'s own bytes', 'copy: the user file a link pointed at is unchanged')

        # The image's folder given as a link into the source volume: the folder is judged by
        # where it really is.
        os.symlink(os.path.join(src, 'folder'), os.path.join(dest, 'to source'))
        out = answers(dm_cmd(call('start_copy', {'source': dev_a, 'image': os.path.join(dest, 'to source', 'x.img'),
                                                 'fragile': False}, id='via link'),
                             call('free_space', {'path': os.path.join(dest, 'to source'), 'source': dev_a}, id='free')))
        equal(out['via link'], {'code': 'destination-on-source', 'detail': ''}, 'copy through a linked folder')
        equal(out['free'].get('on_source'), True, 'free_space agrees')

        # --- The save: a link at a folder it makes, and at a file's name.
        save_dest = os.path.join(w, 'save')
        os.makedirs(save_dest)
        os.symlink(os.path.join(src, 'folder'), os.path.join(save_dest, 'DCIM'))
        os.symlink(user_file, os.path.join(save_dest, 'ROOT.JPG'))
        out = answers(dm_cmd(call('analyze', {'image': fat, 'deletedDir': 'DELETED', 'orphansDir': 'ORPHANS'}),
                             call('select', {'folder': '', 'ids': [], 'on': True}),
                             call('save', {'dest': save_dest, 'avoidDisk': dev_a, 'partitionDir': 'P{n}'})))
        equal(out['save'], {'code': 'invalid',
                            'detail': save_dest + '/DCIM is a symbolic link, which is never followed, not a folder'},
              'save: a link at a folder it makes')
        os.unlink(os.path.join(save_dest, 'DCIM'))
        out = answers(dm_cmd(call('analyze', {'image': fat, 'deletedDir': 'DELETED', 'orphansDir': 'ORPHANS'}),
                             call('select', {'folder': '', 'ids': [], 'on': True}),
                             call('save', {'dest': save_dest, 'avoidDisk': dev_a, 'partitionDir': 'P{n}'})))
        s = out['save']
        equal((s.get('copied'), s.get('failed')), (1, ['ROOT.JPG']), 'save: the file under a link fails alone')
        equal(read(os.path.join(save_dest, 'DCIM', 'PHOTO.JPG')), read(photo), 'save: the other file is saved')
        check(os.path.islink(os.path.join(save_dest, 'ROOT.JPG')), 'save: the link is left as it was')
        equal(read(user_file), b'the user\'s own bytes', 'save: the user file a link pointed at is unchanged')
        # The destination itself a link into the source volume.
        os.symlink(os.path.join(src, 'folder'), os.path.join(w, 'save link'))
        out = answers(dm_cmd(call('analyze', {'image': fat, 'deletedDir': 'DELETED', 'orphansDir': 'ORPHANS'}),
                             call('select', {'folder': '', 'ids': [], 'on': True}),
                             call('save', {'dest': os.path.join(w, 'save link'), 'avoidDisk': dev_a,
                                           'partitionDir': 'P{n}'})))
        equal(out['save'], {'code': 'destination-on-source', 'detail': ''}, 'save into a link to the source')

        # --- write_report: refusals, and a link or the user's file at the report's name, which
        # the report leaves alone for the next free name.
        os.symlink(on_source, os.path.join(dest, 'Dunmarrow report.txt'))
        os.symlink(user_file, os.path.join(dest, 'Lab.txt'))
        write(os.path.join(dest, 'notes.txt'), b'the user\'s notes')
        cases = [('empty', '', 'x', {'code': 'invalid', 'detail': 'no folder was given for the report'}),
                 ('dev', '/dev', 'null', {'code': 'invalid', 'detail': '/dev is not a folder for files'}),
                 ('a file', user_file, 'x', {'code': 'invalid', 'detail': user_file + ' is not a folder'}),
                 ('missing', os.path.join(w, 'nowhere'), 'x', 'device-lost'),
                 ('link into the source', dest, 'Dunmarrow report', dest + '/Dunmarrow report (2).txt'),
                 ('link to a user file', dest, 'Lab', dest + '/Lab (2).txt'),
                 ('the user\'s file of that name', dest, 'notes', dest + '/notes (2).txt')]
        out = answers(dm_cmd(*[call('write_report', {'dest': d, 'name': n, 'text': 'report'}, id=what)
                               for what, d, n, _ in cases]))
        for what, _, _, want in cases:
            got = out[what]
            if isinstance(want, str) and want.startswith('/'):
                equal(got, want, f'write_report {what}')
            elif isinstance(want, str):
                equal(got.get('code'), want, f'write_report {what}')
            else:
                equal(got, want, f'write_report {what}')
        check(not os.path.exists('/dev/null.txt'), 'nothing made in /dev')
        equal(read(user_file), b'the user\'s own bytes', 'write_report: the user file is unchanged')
        equal(read(os.path.join(dest, 'notes.txt')), b'the user\'s notes', 'write_report: the user\'s notes kept')
        check(os.path.islink(os.path.join(dest, 'Dunmarrow report.txt')), 'write_report: the link is left a link')
        bidi = answers(dm_cmd(call('write_report', {'dest': dest, 'name': 'spoof',
                                                    'text': 'photo\u202egpj.exe\n\u2066x\u2069'})))
        equal(read(bidi['write_report']), '\ufeffphoto\ufffdgpj.exe\r\n\ufffdx\ufffd'.encode(),
              'write_report: bidi controls replaced')

        # --- NUL characters in paths: refused before anything is done.
        nul = src + '/x\0/../../ok'
        out = answers(dm_cmd(call('save', {'dest': nul, 'partitionDir': 'P{n}'}),
                             call('write_report', {'dest': nul, 'name': 'r', 'text': 'x'}),
                             call('start_copy', {'source': dev_b, 'image': nul, 'fragile': False})))
        for cmd, key in (('save', 'dest'), ('write_report', 'dest'), ('start_copy', 'image')):
            check(str(out[cmd]).startswith(f'invalid args `{key}` for command `{cmd}`: invalid value: string'),
                  f'{cmd} with a NUL path: {out[cmd]}')
        check(not os.path.exists(os.path.join(w, 'ok')), 'NUL path: nothing made')

        os.sync()
        equal(tree(src), source_before, 'nothing new on the source volume, nothing there changed')
    finally:
        run('umount', src, check=False)

    # --- Two cards of one size behind one reader.
    image = os.path.join(w, 'cards', 'Generic Card.img')
    out = answers(dm_cmd(call('start_copy', {'source': dev_b, 'image': image, 'fragile': False})))
    equal(out['start_copy'].get('outcome'), 'completed', 'first card copied')
    equal((mode(image), mode(image + '.map')), (0o600, 0o600), 'image and mapfile are for their owner alone')
    first = read(image)
    mapfile = read(image + '.map')
    check(b'\n# source size: %d\n' % SIZE in mapfile and b'\n# source medium: sha256:' in mapfile,
          f'the mapfile names its disk: {mapfile[:300]!r}')
    equal(run('ddrescuelog', '-t', image + '.map', check=False).returncode, 0, 'ddrescuelog reads the mapfile')
    got = run('ddrescuelog', '-b', '512', '-l+', image + '.map', check=False).stdout.decode().split()
    equal((got[0], got[-1]) if got else None, ('0', str(SIZE // 512 - 1)), 'ddrescuelog lists every sector finished')
    out = answers(dm_cmd(call('start_copy', {'source': dev_a, 'image': image, 'fragile': False}),
                         call('existing_copy', {'image': image, 'source': dev_a}, id='other'),
                         call('existing_copy', {'image': image, 'source': dev_b}, id='same')))
    equal(out['start_copy'], {'code': 'invalid', 'detail': image + ' is taken: it is the copy of another disk '
                              '(a medium whose first sectors differ), never resumed or overwritten'},
          'the second card is refused')
    equal((read(image), read(image + '.map')), (first, mapfile), 'the first card\'s copy is unchanged')
    equal(out['other'], None, 'existing_copy: no copy of the second card')
    equal(out['same'], {'finished': SIZE, 'size': SIZE, 'complete': True}, 'existing_copy: the first card\'s copy')

    # GNU ddrescue resumes the mapfile (nothing left to read) and rewrites it in its own form.
    ran = run('ddrescue', '-q', dev_b, image, image + '.map', check=False)
    equal(ran.returncode, 0, f'ddrescue resumes the mapfile: {ran.stderr.decode()}')
    equal(read(image), first, 'ddrescue found nothing to read')

    # The user's own file at the image's name.
    mine = os.path.join(w, 'cards', 'thesis.img')
    write(mine, b'chapter one')
    out = answers(dm_cmd(call('start_copy', {'source': dev_b, 'image': mine, 'fragile': False})))
    equal(out['start_copy'], {'code': 'invalid',
                              'detail': mine + ' is taken: a file that no map file describes, never overwritten'},
          'a user file at the image name is refused')
    equal(read(mine), b'chapter one', 'the user file is unchanged')

# --- FIFOs and character devices as sources and as images: an answer at once, never a hang.
fifo = os.path.join(w, 'fifo')
os.mkfifo(fifo)
kept = os.path.join(w, 'kept.img')  # a copy whose mapfile names its disk
write(kept, first)
write(kept + '.map', mapfile)
calls = []
for what, path in (('fifo', fifo), ('zero', '/dev/zero')):
    calls += [call('analyze', {'image': path, 'deletedDir': 'D', 'orphansDir': 'O'}, id='analyze ' + what),
              call('start_copy', {'source': path, 'image': os.path.join(w, what + '.img'), 'fragile': False},
                   id='copy from ' + what),
              call('check_health', {'path': path}, id='health ' + what),
              call('existing_copy', {'image': kept, 'source': path}, id='existing ' + what)]
calls.append(call('start_copy', {'source': disk_a, 'image': fifo, 'fragile': False}, id='copy to fifo'))
with DmCmd() as d:
    for c in calls:
        d.send(c['cmd'], c['args'], id=c['id'], asynchronous=True)
    got = {}
    try:
        # A call blocked on a FIFO would never answer: the bound is for a hang, generous for a busy machine.
        d.until(lambda l: (got.update({l['id']: l}) if 'id' in l else None) or len(got) == len(calls), timeout=120)
    except TimeoutError:
        pass
    equal(sorted(got), sorted(c['id'] for c in calls), 'every call answered, none hangs')
    for c in calls:
        l = got.get(c['id'], {})
        if c['id'].startswith('existing'):
            equal(l.get('reply'), None, f"{c['id']}: no copy")
        elif c['id'].startswith('health'):
            check('error' in l or l.get('reply', {}).get('probe') is None, f"{c['id']}: {l}")
        else:
            equal(l.get('error', {}).get('code'), 'invalid', f"{c['id']}: refused")
    d.send('stop')
    d.close(timeout=10)
check(not os.path.exists(os.path.join(w, 'fifo.img')) or os.path.getsize(os.path.join(w, 'fifo.img')) == 0,
      'no image made from a FIFO')
finish()
