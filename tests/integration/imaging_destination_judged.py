# timeout: 120
"""What start_copy finds at a destination, judged before it writes, through build/dm-cmd.

- Files at the image's names that are not the user's own, in a folder everyone may write (as
  /tmp): another user's empty file (mode 0666), a hard link to a file of the user's, and
  another user's mapfile beside an image of the user's. Each is refused ("invalid", the
  detail naming the file and why), the file is unchanged (bytes, owner, mode, links),
  nothing is made beside it, and existing_copy offers no copy there. The next free name (as
  the page takes it) gets the copy. An image of the user's own left with looser rights is
  made 0600.
- Places whose writes would reach the source disk, refused as "destination-on-source" before
  the first folder or file exists: an overlay whose upper layer lies on the source's volume
  (its lower elsewhere), a bind mount of a folder of that volume. An overlay that only reads
  the source (its lower layer there, its upper elsewhere) is no such place.
"""
import os
import random
import stat

from common import check, dm_cmd, equal, finish, loop_device, need_root, need_tools, run, workdir

need_root()
need_tools('losetup', 'mkfs.ext4', 'mount', 'umount', 'cmp')
w = workdir()
NOBODY = 65534
SIZE = 8 << 20


def call(cmd, args, id):
    return {'cmd': cmd, 'args': args, 'id': id}


def answers(out):
    return {l['id']: l.get('reply', l.get('error')) for l in out if 'id' in l}


def write(path, data):
    with open(path, 'wb') as f:
        f.write(data)


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def state(path):
    st = os.lstat(path)
    return read(path), st.st_uid, stat.S_IMODE(st.st_mode), st.st_nlink


def tree(root):
    out = {}
    for d, dirs, files in os.walk(root):
        for n in dirs + files:
            p = os.path.join(d, n)
            out[os.path.relpath(p, root)] = read(p) if os.path.isfile(p) and not os.path.islink(p) else 'other'
    return out


disk = os.path.join(w, 'disk.img')
write(disk, random.Random(5).randbytes(SIZE))
run('mkfs.ext4', '-q', '-F', '-E', 'nodiscard', disk)

with loop_device(disk) as dev:
    # --- Files that are not the user's own at the image's names.
    shared = os.path.join(w, 'shared')
    os.mkdir(shared)
    os.chmod(shared, 0o1777)
    mine = os.path.join(w, 'notes.txt')
    write(mine, b'')  # empty: as the image's name alone it would be taken for a copy that never saved

    def another_users(p):
        write(p, b'')
        os.chown(p, NOBODY, NOBODY)
        os.chmod(p, 0o666)

    def hard_link(p):
        os.link(mine, p)

    def another_users_map(p):
        write(p, b'')
        os.chmod(p, 0o600)
        write(p + '.map', b'# a map file that calls everything copied\n0x0 +\n0x0 0x800000 +\n')
        os.chown(p + '.map', NOBODY, NOBODY)

    cases = [
        ('another user\'s empty file', another_users, '', 'it belongs to another user'),
        ('a hard link to a file of the user\'s', hard_link, '',
         'it has other names (hard links) that would be written through'),
        ('another user\'s map file', another_users_map, '.map', 'it belongs to another user'),
    ]
    images = {}
    for n, (what, place, at, _) in enumerate(cases):
        img = os.path.join(shared, f'copy{n}.img')
        place(img)
        images[what] = (img, {p: state(p) for p in (img, img + '.map') if os.path.exists(p)})
    calls = []
    for what, _, _, _ in cases:
        img = images[what][0]
        calls += [call('start_copy', {'source': dev, 'image': img, 'fragile': False}, what),
                  call('existing_copy', {'image': img, 'source': dev}, 'existing ' + what)]
    out = answers(dm_cmd(*calls))
    for what, _, at, why in cases:
        img, before = images[what]
        equal(out[what], {'code': 'invalid', 'detail': f'{img}{at} is not the user\'s own file: {why}'},
              f'{what}: refused, naming the file and why')
        equal({p: state(p) for p in before}, before, f'{what}: unchanged')
        check(not os.path.exists(img + '.map.tmp') and (at == '.map' or not os.path.exists(img + '.map')),
              f'{what}: nothing made beside it')
        equal(out['existing ' + what], None, f'{what}: existing_copy offers no copy')
    equal(read(mine), b'', 'the user\'s file under the hard link is unchanged')

    # The page's free name, and an image of the user's own with looser rights.
    free = os.path.join(shared, 'copy0 (2).img')
    own = os.path.join(shared, 'own.img')
    write(own, b'')
    os.chmod(own, 0o644)
    out = answers(dm_cmd(call('start_copy', {'source': dev, 'image': free, 'fragile': False}, 'free'),
                         call('start_copy', {'source': dev, 'image': own, 'fragile': False}, 'own')))
    for what, img in (('free', free), ('own', own)):
        equal(out[what].get('outcome'), 'completed', f'{what}: copied')
        check(run('cmp', '-s', img, disk, check=False).returncode == 0, f'{what}: the image equals the disk')
        equal((stat.S_IMODE(os.stat(img).st_mode), stat.S_IMODE(os.stat(img + '.map').st_mode)), (0o600, 0o600),
              f'{what}: image and map file for the user alone')

    # --- Places whose writes would reach the source.
    src = os.path.join(w, 'source volume')
    os.mkdir(src)
    run('mount', '-t', 'ext4', dev, src)
    mounts = []
    try:
        for d in ('upper', 'work', 'lower', 'folder'):
            os.mkdir(os.path.join(src, d))
        for d in ('lower', 'upper', 'work', 'over source', 'over source lower', 'bind'):
            os.makedirs(os.path.join(w, d), exist_ok=True)

        def mount(*args):
            r = run('mount', *args, check=False)
            if r.returncode != 0:
                return r.stderr.decode().strip()
            mounts.append(args[-1])
            return None

        ov = os.path.join(w, 'over source')
        err = mount('-t', 'overlay', 'overlay', '-o',
                    f'lowerdir={w}/lower,upperdir={src}/upper,workdir={src}/work', ov)
        check(err is None, f'an overlay over the source mounts ({err})')
        bound = os.path.join(w, 'bind')
        check(mount('--bind', os.path.join(src, 'folder'), bound) is None, 'a bind mount of the source volume')
        ov_lower = os.path.join(w, 'over source lower')
        err = mount('-t', 'overlay', 'overlay', '-o', f'lowerdir={src}/lower,upperdir={w}/upper,workdir={w}/work',
                    ov_lower)
        check(err is None, f'an overlay reading the source mounts ({err})')
        os.sync()
        before = tree(src)
        places = [('overlay, upper layer on the source', ov), ('bind mount of a folder of the source', bound)]
        calls = []
        for what, root in places:
            calls += [call('start_copy', {'source': dev, 'image': os.path.join(root, 'Dunmarrow', 'x.img'),
                                          'fragile': False}, what),
                      call('start_copy', {'source': dev, 'image': os.path.join(root, 'x.img'), 'fragile': False},
                           what + ', in its root'),
                      call('free_space', {'path': root, 'source': dev}, 'free ' + what)]
        out = answers(dm_cmd(*calls))
        for what, root in places:
            for c in (what, what + ', in its root'):
                equal(out[c], {'code': 'destination-on-source', 'detail': ''}, f'{c}: refused')
            equal(out['free ' + what].get('on_source'), True, f'{what}: free_space says it is on the source')
            equal(os.listdir(root), [], f'{what}: no folder or file made')
        os.sync()
        equal(tree(src), before, 'nothing new on the source volume')

        out = answers(dm_cmd(call('free_space', {'path': ov_lower, 'source': dev}, 'lower'),
                             call('start_copy', {'source': dev, 'image': os.path.join(ov_lower, 'x.img'),
                                                 'fragile': False}, 'copy lower')))
        equal(out['lower'].get('on_source'), False, 'an overlay that only reads the source is not on it')
        check(out['copy lower'].get('code') != 'destination-on-source',
              f'a copy there is not refused as on the source ({out["copy lower"]})')
    finally:
        for m in reversed(mounts):
            run('umount', m, check=False)
        run('umount', src, check=False)

finish()
