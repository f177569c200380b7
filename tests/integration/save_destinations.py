# timeout: 900
"""The save through dm-cmd into destinations that make it hard, one case per row: long names
that share a prefix, a save killed then another card saved into the same folder then the first
continued, a file replaced by another user between two runs, an exFAT mounted through FUSE for
another owner that refuses a folder's name, and an ext4 whose device fails midway so that it
turns read-only. Every saved file is checked against The Sleuth Kit's icat of the source, and
the reply's counts against what is on the destination (after a remount where there is one)."""
import collections
import hashlib
import json
import os
import shutil
import signal
import subprocess
import time
from common import *

need_tools('mkfs.vfat', 'mcopy', 'fls', 'icat')
w = workdir()


def digest(b):
    return hashlib.sha256(b).hexdigest()


def fat_image(name, files, size='48M'):
    """A FAT32 image holding files ({path: bytes}), copied in with mtools in one go."""
    tree_dir = os.path.join(w, name + '.tree')
    os.makedirs(tree_dir)
    img = os.path.join(w, name)
    run('truncate', '-s', size, img)
    # Two cards of one camera differ by the serial number given at formatting.
    run('mkfs.vfat', '-F', '32', '-i', hashlib.sha256(name.encode()).hexdigest()[:8], img)
    for path, b in files.items():
        p = os.path.join(tree_dir, path)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        with open(p, 'wb') as f:
            f.write(b)
    run('mcopy', '-s', '-m', '-i', img, *[os.path.join(tree_dir, n) for n in os.listdir(tree_dir)], '::')
    return img


def ntfs_image(name, files):
    """An NTFS image holding files ({name: bytes}) in its root, copied in with ntfscp: names
    longer than any Linux folder holds go in too."""
    img = os.path.join(w, name)
    run('truncate', '-s', '16M', img)
    run('mkntfs', '-F', '-Q', '-q', img)
    one = os.path.join(w, name + '.one')
    for n, b in files.items():
        with open(one, 'wb') as f:
            f.write(b)
        run('ntfscp', '-q', img, one, n)
    return img


def oracle(img):
    """{path: sha256} of every regular file The Sleuth Kit lists in the image, read by icat."""
    out = {}
    for line in run('fls', '-r', '-m', '/', img).stdout.decode(errors='replace').splitlines():
        f = line.split('|')
        if f[3][1:3] != '/r' or '($FILE_NAME)' in f[1] or f[1].endswith(' (deleted)'):
            continue
        name = f[1].lstrip('/')
        if name.startswith('$'):
            continue
        out[name] = digest(run('icat', img, f[2]).stdout)
    return out


def on_disk(root):
    """{relative path: sha256} of every file below root but the save's record and lost+found."""
    out = {}
    for d, dirs, files in os.walk(root):
        dirs[:] = [x for x in dirs if x != 'lost+found']
        for n in files:
            if n == '.dunmarrow-save':
                continue
            p = os.path.join(d, n)
            with open(p, 'rb') as f:
                out[os.path.relpath(p, root)] = digest(f.read())
    return out


def save_calls(img, dest):
    return [call_line('analyze', {'image': img, 'deletedDir': 'DELETED', 'orphansDir': 'ORPHANS'}, id=0),
            call_line('select', {'folder': '', 'ids': [], 'on': True}, id=1),
            call_line('save', {'dest': dest, 'partitionDir': 'P{n}'}, id=2)]


def save(img, dest):
    out = dm_cmd(*save_calls(img, dest))
    last = [l for l in out if l.get('id') == 2][0]
    return last.get('reply', last.get('error'))


def killed_save(img, dest, folder, at_least):
    """A save killed with SIGKILL once `folder` below dest holds at_least files; whether it was."""
    p = subprocess.Popen([DM_CMD], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                         env=ENV)
    p.stdin.write(('\n'.join(save_calls(img, dest)) + '\n').encode())
    p.stdin.flush()
    caught = False
    deadline = time.time() + 120
    where = os.path.join(dest, folder)
    while p.poll() is None and time.time() < deadline:
        if os.path.isdir(where) and sum(not n.startswith('.') for n in os.listdir(where)) >= at_least:
            p.send_signal(signal.SIGKILL)
            caught = True
            break
        time.sleep(0.002)
    if not caught:
        p.stdin.close()
    p.wait()
    return caught


def same_contents(got, want, what):
    """The saved files hold exactly the source's contents, each once."""
    equal(collections.Counter(got.values()), collections.Counter(want.values()), f'{what}: same contents as icat')


def data(n, seed):
    return bytes((i * seed + i // 7 + seed // 3) & 0xFF for i in range(n))


def card(seed, n=300, size=9000):
    return {f'DCIM/IMG_{i:04d}.JPG': data(size + i, seed + i) for i in range(n)}


def long_names():
    """43 files whose 250-letter names differ only near their end: 750 bytes each in UTF-8."""
    img = ntfs_image('long.ntfs', {'文' * 245 + chr(0x4E00 + i) + '字' * 4: data(1000 + i, 3 + i) for i in range(43)})
    want = oracle(img)
    dest = os.path.join(w, 'long')
    r = save(img, dest)
    equal((r['copied'], r['errors'], r['failed']), (43, 0, []), 'long names: every file saved')
    got = on_disk(dest)
    # The oracle lists a name of each namespace; the contents are what count.
    equal(set(got.values()), set(want.values()), 'long names: same contents as icat')
    equal(len(set(got.values())), 43, 'long names: 43 different files')
    check(all(len(n.encode()) <= 255 for n in got), 'long names: names within 255 bytes')
    r = save(img, dest)
    equal((r['copied'], r['skipped']), (0, 43), 'long names: run again, all found saved')
    equal(on_disk(dest), got, 'long names: run again, nothing more written')


def killed_then_another_card():
    """A save killed midway, another card saved into the same folder, then the first continued:
    no file of the second card is counted for the first, nothing is lost, nothing left over."""
    a = fat_image('a.img', card(5, n=1500, size=3000))
    b = fat_image('b.img', card(11, n=1500, size=3000))
    want_a, want_b = oracle(a), oracle(b)
    dest = os.path.join(w, 'shared')
    caught = killed_save(a, dest, 'DCIM', 100)
    print(f'first card killed midway: {caught}, {sum(not k.endswith(".partial") for k in on_disk(dest))} files there')
    # What the killed save left under the card's names is whole.
    for rel, h in on_disk(dest).items():
        if not rel.endswith('.partial') and h != want_a[rel]:
            check(False, f'after the kill: {rel} whole')
    before = {k for k in on_disk(dest) if not k.endswith('.partial')}
    rb = save(b, dest)
    equal((rb['copied'], rb['skipped'], rb['errors']), (1500, 0, 0), 'second card: all its files written')
    ra = save(a, dest)
    equal((ra['errors'], ra['copied'] + ra['skipped']), (0, 1500), 'first card continued: every file accounted for')
    # A kill between a file's rename and its line leaves one file its next run saves again.
    check(len(before) - 1 <= ra['skipped'] <= len(before),
          f'first card continued: only its own files skipped ({ra["skipped"]} of {len(before)})')
    got = on_disk(dest)
    check(not any(k.endswith('.partial') for k in got), 'first card continued: no unfinished file left')
    counts = collections.Counter(got.values())
    check(all(counts[h] == 1 for h in want_b.values()), 'second card: each file there once, none taken over')
    check(all(counts[h] >= 1 for h in want_a.values()), 'first card: each file there')
    strangers = {k for k, h in got.items() if h not in set(want_a.values()) | set(want_b.values())}
    equal(strangers, set(), 'two cards: nothing else there')
    missing = {k for k, h in want_a.items() if counts[h] == 0}
    equal(missing, set(), 'first card: nothing missing')
    check(len(got) - 3000 <= len(before) - ra['skipped'], 'first card: nothing saved twice but a file caught mid-rename')
    # Each file the first card counted as saved before is still one of its own.
    taken = {rel for rel in before if want_a.get(rel) != got.get(rel)}
    equal(taken, set(), "first card's files taken over")


def replaced_by_another_user():
    """A saved file replaced by another user's of the same size and time is not counted again."""
    img = fat_image('c.img', card(17, n=20))
    want = oracle(img)
    dest = os.path.join(w, 'replaced')
    equal(save(img, dest)['copied'], 20, 'replaced: first save')
    target = os.path.join(dest, 'DCIM/IMG_0003.JPG')
    st = os.stat(target)
    other = data(st.st_size, 99)
    with open(target + '.new', 'wb') as f:
        f.write(other)
    os.chown(target + '.new', 65534, 65534)
    os.utime(target + '.new', ns=(st.st_atime_ns, st.st_mtime_ns))
    os.rename(target + '.new', target)
    r = save(img, dest)
    equal((r['copied'], r['skipped'], r['errors']), (1, 19, 0), 'replaced: saved again, beside')
    with open(target, 'rb') as f:
        check(f.read() == other, "replaced: the other user's file is left as it is")
    got = on_disk(dest)
    equal(got.get('DCIM/IMG_0003 (2).JPG'), want['DCIM/IMG_0003.JPG'], 'replaced: the card\'s file beside it')


def exfat_of_another_owner():
    """An exFAT through exfat-fuse shown as uid 1000's: the record is believed by identity, run
    again and after a remount too."""
    if not shutil.which('mount.exfat-fuse'):
        print('SKIP (part): exfat-fuse is missing')
        return
    files = {'plain/a.txt': data(4000, 9), 'b.txt': data(5000, 13), 'DCIM/c.jpg': data(70000, 15)}
    src = fat_image('owner.img', files)
    want = oracle(src)
    dest_img = os.path.join(w, 'dest.exfat')
    run('truncate', '-s', '32M', dest_img)
    run('mkfs.exfat', dest_img)
    with loop_device(dest_img) as dev:
        dmnt = os.path.join(w, 'exfat')
        os.makedirs(dmnt)
        for round in range(2):
            run('mount.exfat-fuse', '-o', 'uid=1000,gid=1000', dev, dmnt)
            try:
                r = save(src, os.path.join(dmnt, 'out'))
                equal((r['copied'], r['skipped'], r['errors']), (3, 0, 0) if round == 0 else (0, 3, 0),
                      f'exfat of another owner, {"first save" if round == 0 else "after a remount"}')
                r = save(src, os.path.join(dmnt, 'out'))
                equal((r['copied'], r['skipped']), (0, 3), f'exfat of another owner, round {round}: run again')
                check(not any(n.startswith('.dunmarrow-owner') for n in os.listdir(os.path.join(dmnt, 'out'))),
                      'exfat: no trace of the look at owners')
            finally:
                run('umount', dmnt)
        run('mount.exfat-fuse', dev, dmnt)
        try:
            equal(on_disk(os.path.join(dmnt, 'out')), want, 'exfat: the files there after a remount, as icat reads them')
        finally:
            run('umount', dmnt)


def refused_names():
    """A destination refusing names with letters beyond ASCII, as FAT without their character
    set does: a refused folder or file fails only its own files, with the reason told."""
    rig = os.path.join(BUILD, 'dm-refusing-fs')
    if not os.path.exists(rig):
        print('SKIP (part): dm-refusing-fs was not built (libfuse3 missing)')
        return
    files = {'Café/x.txt': data(3000, 7), 'Café/deeper/y.txt': data(3100, 8), 'plain/a.txt': data(4000, 9),
             'b.txt': data(5000, 13), 'Résumé.txt': data(600, 17)}
    src = fat_image('refused.img', files)
    want = oracle(src)
    backing = os.path.join(w, 'refusing.backing')
    mnt = os.path.join(w, 'refusing')
    os.makedirs(backing)
    os.makedirs(mnt)
    run(rig, backing, mnt)
    try:
        for round in range(2):
            r = save(src, os.path.join(mnt, 'out'))
            equal((r['copied'] + r['skipped'], r['errors'], sorted(r['failed'])),
                  (2, 3, ['Café\\deeper\\y.txt', 'Café\\x.txt', 'Résumé.txt']), f'refused names, run {round + 1}')
            equal(r['skipped'], 2 * round, f'refused names, run {round + 1}: skipped')
            check(any(x.startswith('Café: ') for x in r['reasons']) and any('Résumé.txt' in x for x in r['reasons']),
                  f'refused names: the reasons name the folder and the file: {r["reasons"]}')
    finally:
        run('umount', mnt, check=False)
    equal(on_disk(os.path.join(backing, 'out')), {k: v for k, v in want.items() if k in ('plain/a.txt', 'b.txt')},
          'refused names: the others saved, as icat reads them')


def folding_destination():
    """A destination that holds a decomposed "é" as the composed one, which the save's own fold
    tells apart: the second name of each pair is taken at the rename, the file goes to the next
    name of its sequence, and a save run again finds every file there without writing one."""
    rig = os.path.join(BUILD, 'dm-refusing-fs')
    if not os.path.exists(rig):
        print('SKIP (part): dm-refusing-fs was not built (libfuse3 missing)')
        return
    files = {}
    for i in range(4):
        files[f'Photo du caf\u00e9 numero {i}.txt'] = data(700 + i, 3 + i)
        files[f'Photo du cafe\u0301 numero {i}.txt'] = data(800 + i, 5 + i)
    src = fat_image('fold.img', files)
    want = oracle(src)
    equal(len(want), 8, 'folding: the source holds both forms')
    backing = os.path.join(w, 'folding.backing')
    mnt = os.path.join(w, 'folding')
    os.makedirs(backing)
    os.makedirs(mnt)
    run(rig, backing, mnt, '--fold')
    try:
        r = save(src, os.path.join(mnt, 'out'))
        equal((r['copied'], r['errors']), (8, 0), 'folding: every file saved')
        for run_again in range(2):
            r = save(src, os.path.join(mnt, 'out'))
            equal((r['copied'], r['skipped'], r['errors']), (0, 8, 0), f'folding: run again ({run_again + 1}), all found')
    finally:
        run('umount', mnt, check=False)
    got = on_disk(os.path.join(backing, 'out'))
    equal(len(got), 8, 'folding: no file twice')
    equal(sum(' (2)' in k for k in got), 4, 'folding: each taken name went to the next of its sequence')
    same_contents(got, want, 'folding')


def read_only_midway():
    """An ext4 on a loop device that hits an error midway (the kernel's own error trigger, with
    errors=remount-ro): its journal aborts and it turns read-only. After a check and a remount,
    every file the reply counted is there and whole."""
    if not shutil.which('e2fsck'):
        print('SKIP (part): e2fsck is missing')
        return
    img = fat_image('many.img', card(23, n=3000, size=6000), size='64M')
    want = oracle(img)
    backing = os.path.join(w, 'ext4.img')
    run('truncate', '-s', '64M', backing)
    run('mkfs.ext4', '-q', '-F', backing)
    with loop_device(backing) as dev:
        mnt = os.path.join(w, 'ro')
        os.makedirs(mnt)
        run('mount', '-o', 'errors=remount-ro', dev, mnt)
        trigger = f'/sys/fs/ext4/{os.path.basename(dev)}/trigger_fs_error'
        try:
            if not os.path.exists(trigger):
                print('SKIP (part): the kernel has no ext4 error trigger')
                return
            p = subprocess.Popen([DM_CMD], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=ENV)
            p.stdin.write(('\n'.join(save_calls(img, os.path.join(mnt, 'out'))) + '\n').encode())
            p.stdin.close()
            folder = os.path.join(mnt, 'out', 'DCIM')
            deadline = time.time() + 120
            while time.time() < deadline and not (
                    os.path.isdir(folder) and sum(not n.startswith('.') for n in os.listdir(folder)) >= 300):
                time.sleep(0.005)
            with open(trigger, 'w') as f:
                f.write('dunmarrow test')
            lines = [json.loads(l) for l in p.stdout.read().decode().splitlines() if l.strip()]
            p.wait()
            r = [l for l in lines if l.get('id') == 2][0]
            r = r.get('reply', r.get('error'))
            print(f'read-only midway: {r.get("copied")} copied, {r.get("errors")} errors, {r.get("reasons")}')
            run('umount', mnt)
            run('e2fsck', '-fy', dev, check=False)
            run('mount', dev, mnt)
            got = on_disk(os.path.join(mnt, 'out'))
            whole = sum(1 for k, h in got.items() if want.get(k) == h)
            print(f'read-only midway: after a check and a remount, {whole} files there and whole')
            check('copied' in r, f'read-only midway: a reply with counts ({r})')
            check(whole >= r.get('copied', 0), f'read-only midway: {r.get("copied")} counted, {whole} there and whole')
            check(all(want.get(k) == h for k, h in got.items() if not k.endswith('.partial')),
                  'read-only midway: no file there holds wrong bytes')
            check(r.get('copied', 0) < 3000, 'read-only midway: the save did not run through')
            check(r.get('errors', 0) > 0 and any('stopped accepting writes' in x or 'Read-only' in x
                                                 for x in r.get('reasons', [])),
                  'read-only midway: the failure is told')
        finally:
            run('umount', mnt, check=False)


ONLY = os.environ.get('DM_CASE')
CASES = [
    ('long names sharing a prefix', long_names, False),
    ('killed, another card, continued', killed_then_another_card, False),
    ('replaced by another user', replaced_by_another_user, True),
    ('exFAT of another owner', exfat_of_another_owner, True),
    ('names the destination refuses', refused_names, True),
    ('a destination folding names the save keeps apart', folding_destination, True),
    ('read-only midway', read_only_midway, True),
]
for title, case, root in CASES:
    if ONLY and ONLY not in title:
        continue
    if root and os.geteuid() != 0:
        print(f'SKIP (part): {title} needs root')
        continue
    print(f'-- {title}')
    case()
finish()
