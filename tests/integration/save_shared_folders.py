# timeout: 300
"""Saves that meet files already in the destination, through dm-cmd (analyze, select, save):
two cards of three photos saved into one folder, the user's own files at the card's names, the
same card saved again, a stopped save continued, another user's shared folder ("other" whatever
it holds), and names one only on a case-insensitive disk (Σ/σ/ς and others, from an NTFS image
made through ntfs-3g) saved onto exFAT through exfat-fuse.
Nothing there before is replaced, nothing is counted that is not the card's, every file of the
card is there byte for byte."""
import hashlib
import os
import shutil
from common import *

need_tools('mkfs.vfat', 'mcopy', 'mmd')
w = workdir()


def data(n, seed):
    return bytes((i * seed + i // 7 + seed) & 0xFF for i in range(n))


def card(name, files, label):
    """A 64 MiB FAT32 card (its own volume serial) holding files {path below DCIM/100CANON: bytes}."""
    img = os.path.join(w, name)
    run('truncate', '-s', '64M', img)
    run('mkfs.vfat', '-F', '32', '-i', label, '-n', 'CARD', img)
    run('mmd', '-i', img, '::DCIM', '::DCIM/100CANON')
    for n, b in files.items():
        src = os.path.join(w, 'src-' + n)
        with open(src, 'wb') as f:
            f.write(b)
        run('mcopy', '-i', img, '-m', src, '::DCIM/100CANON/' + n)
    return img


def save(img, dest, stop=False):
    """The save's reply after analyze and select-all; with stop, a stop follows the save at once."""
    lines = [call_line('analyze', {'image': img, 'deletedDir': 'DELETED', 'orphansDir': 'ORPHANS',
                                  'carvedDir': 'CARVED'}, id=0),
             call_line('select', {'folder': '', 'ids': [], 'on': True}, id=1),
             call_line('save', {'dest': dest, 'partitionDir': 'Partition {n}'}, id=2, asynchronous=stop)]
    if not stop:
        out = dm_cmd(*lines)
        last = [l for l in out if l.get('id') == 2][0]
        return last.get('reply', last.get('error'))
    with DmCmd() as d:
        for line in lines:
            d.proc.stdin.write((line + '\n').encode())
        d.send('stop')
        out = d.until(lambda l: l.get('id') == 2)
        return out[-1].get('reply', out[-1].get('error'))


def tree(root):
    """{relative path: bytes} of the files below root, the save's record left out."""
    out = {}
    for d, _, files in os.walk(root):
        for n in files:
            if n == '.dunmarrow-save':
                continue
            p = os.path.join(d, n)
            with open(p, 'rb') as f:
                out[os.path.relpath(p, root)] = f.read()
    return out


def contents(t):
    return sorted(hashlib.sha256(b).hexdigest() for b in t.values())


def want(files):
    return sorted(hashlib.sha256(b).hexdigest() for b in files.values())


A = {'IMG_0001.JPG': data(4000, 1), 'IMG_0002.JPG': data(5000, 2), 'IMG_0003.JPG': data(6000, 3)}
B = {'IMG_0001.JPG': data(4000, 11), 'IMG_0002.JPG': data(7000, 12), 'IMG_0004.JPG': data(3000, 14)}
card_a = card('a.img', A, '1111AAAA')
card_b = card('b.img', B, '2222BBBB')
P = 'DCIM/100CANON/'


def two_cards_one_folder(dest):
    ra = save(card_a, dest)
    rb = save(card_b, dest)
    equal((ra['copied'], ra['skipped'], ra['errors']), (3, 0, 0), 'first card: all written')
    equal((rb['copied'], rb['skipped'], rb['errors']), (3, 0, 0), 'second card: all written, none counted as the first\'s')
    t = tree(dest)
    for n, b in A.items():
        equal(t.get(P + n), b, f'first card\'s {n} kept')
    equal(contents(t), sorted(want(A) + want(B)), 'both cards byte for byte')
    equal(t.get(P + 'IMG_0001 (2).JPG'), B['IMG_0001.JPG'], 'second card\'s photo of the same size beside the first\'s')
    equal(t.get(P + 'IMG_0002 (2).JPG'), B['IMG_0002.JPG'], 'second card\'s photo of another size beside the first\'s')
    equal(t.get(P + 'IMG_0004.JPG'), B['IMG_0004.JPG'], 'a name of its own keeps it')
    # Each card saved again there: each finds its own files, and only those.
    for img, files in ((card_a, A), (card_b, B)):
        r = save(img, dest)
        equal((r['copied'], r['skipped'], r['skipped_bytes']), (0, 3, sum(map(len, files.values()))),
              f'{os.path.basename(img)} again: its own files skipped')
    equal(tree(dest), t, 'saved again: nothing changed')


def users_own_files(dest):
    own = {'IMG_0001.JPG': data(4000, 99), 'IMG_0002.JPG': data(123, 98)}
    os.makedirs(os.path.join(dest, P))
    for n, b in own.items():
        with open(os.path.join(dest, P, n), 'wb') as f:
            f.write(b)
    r = save(card_a, dest)
    equal((r['copied'], r['skipped'], r['errors']), (3, 0, 0), 'the user\'s files counted as none of the card\'s')
    t = tree(dest)
    for n, b in own.items():
        equal(t.get(P + n), b, f'the user\'s {n} untouched')
    equal(contents(t), sorted(want(A) + want(own)), 'the card byte for byte beside the user\'s files')


def same_card_again(dest):
    r1 = save(card_a, dest)
    before = {p: os.stat(os.path.join(dest, p)).st_ino for p in tree(dest)}
    r2 = save(card_a, dest)
    equal((r1['copied'], r2['copied'], r2['skipped'], r2['errors']), (3, 0, 3, 0), 'again: everything skipped')
    equal(r2['skipped_bytes'], r1['copied_bytes'], 'again: the skipped files\' bytes are counted')
    equal({p: os.stat(os.path.join(dest, p)).st_ino for p in tree(dest)}, before, 'again: nothing rewritten')


many = {f'F{i:04d}.BIN': data(20000 + i, i + 5) for i in range(300)}
card_many = card('many.img', many, '3333CCCC')


def stopped_then_continued(dest):
    r1 = save(card_many, dest, stop=True)
    first = tree(dest)
    equal(r1['copied'], len(first), 'stopped: what is there is what it counts')
    r2 = save(card_many, dest)
    equal((r2['skipped'], r2['copied'], r2['errors']), (r1['copied'], len(many) - r1['copied'], 0),
          'continued: skips what the stopped save finished, writes the rest')
    equal(r2['skipped_bytes'] + r2['copied_bytes'], sum(map(len, many.values())),
          'continued: the bytes saved before the stop are counted too')
    equal(contents(tree(dest)), want(many), 'continued: every file once, byte for byte')


def holds(dest):
    """free_space's `holds` for dest after the analysis of card A."""
    out = dm_cmd(call_line('analyze', {'image': card_a, 'deletedDir': 'DELETED', 'orphansDir': 'ORPHANS',
                                      'carvedDir': 'CARVED'}, id=0),
                 call_line('free_space', {'path': dest, 'source': None}, id=1))
    last = [l for l in out if l.get('id') == 1][0]
    return last.get('reply', {}).get('holds', last)


def another_users_folder(dest):
    """A folder another user made for sharing (0777 inside a 1777 folder): whatever it holds,
    even the first user's own save, it is "other", so the page saves into a folder of its own:
    that user could replace a saved file with one of the same size."""
    if os.geteuid() != 0:
        print('SKIP part: giving a folder to another user needs root')
        return
    os.makedirs(dest, mode=0o1777)
    os.chmod(dest, 0o1777)
    shared = os.path.join(dest, 'shared')
    os.makedirs(shared)
    equal(holds(shared), 'nothing', 'the user\'s own empty folder holds nothing')
    os.chown(shared, 65534, 65534)
    os.chmod(shared, 0o777)
    equal(holds(shared), 'other', 'another user\'s empty folder is "other"')
    r = save(card_a, shared)
    equal(r['copied'], 3, 'dm-cmd, the user\'s own word, still saves there')
    equal(holds(shared), 'other', 'another user\'s folder holding this card\'s save is "other"')


for name, case in (('two cards, one folder', two_cards_one_folder), ('the user\'s own files', users_own_files),
                   ('the same card again', same_card_again), ('a stopped save continued', stopped_then_continued),
                   ('another user\'s folder', another_users_folder)):
    print(f'case: {name}')
    case(os.path.join(w, 'out-' + name.replace(' ', '-').replace('\'', '')))


# Names one on a case-insensitive disk, onto exFAT through exfat-fuse. The source is NTFS, whose
# names may differ in case only; it is written through ntfs-3g.
TWINS = [['ΑΣ_1.txt', 'ασ_1.txt', 'ας_1.txt'], ['ΟΔΟΣ.txt', 'οδοσ.txt'], ['ıtem.txt', 'Item.txt'],
         ['ſun.txt', 'Sun.txt'], ['Ёлка.txt', 'ёлка.txt'], ['Ÿes.txt', 'ÿes.txt'], ['µm.txt', 'Μm.txt'],
         ['Ωhm.txt', 'ωhm.txt'], ['Photo.JPG', 'photo.jpg', 'PHOTO.JPG']]


def exfat_case():
    if os.geteuid() != 0 or not os.path.exists('/dev/fuse'):
        return skip_part('root and FUSE are needed to mount ntfs-3g and exfat-fuse')
    for tool in ('mkntfs', 'ntfs-3g', 'mkfs.exfat', 'mount.exfat-fuse', 'fusermount'):
        if shutil.which(tool) is None:
            return skip_part(f'{tool} is missing')
    src = os.path.join(w, 'twins.img')
    run('truncate', '-s', '32M', src)
    run('mkntfs', '-q', '-F', '-f', src)
    mnt = os.path.join(w, 'ntfs')
    os.mkdir(mnt)
    files = {}
    run('ntfs-3g', src, mnt)
    try:
        os.mkdir(os.path.join(mnt, 'names'))
        for gi, group in enumerate(TWINS):
            for ni, n in enumerate(group):
                b = data(1000 + 37 * gi + ni, 7 + 3 * gi + ni)
                with open(os.path.join(mnt, 'names', n), 'wb') as f:
                    f.write(b)
                files[n] = b
    finally:
        run('fusermount', '-u', mnt)
    exfat = os.path.join(w, 'exfat.img')
    run('truncate', '-s', '64M', exfat)
    run('mkfs.exfat', exfat)
    dmnt = os.path.join(w, 'exfat')
    os.mkdir(dmnt)
    with loop_device(exfat) as dev:
        run('mount.exfat-fuse', dev, dmnt)
        try:
            dest = os.path.join(dmnt, 'out')
            r = save(src, dest)
            equal((r['copied'], r['errors'], r['failed']), (len(files), 0, []), 'exFAT: every name saved')
            t = tree(dest)
            equal(len(t), len(files), 'exFAT: as many files as names')
            equal(contents(t), want(files), 'exFAT: every file byte for byte')
            r = save(src, dest)
            equal((r['copied'], r['skipped']), (0, len(files)), 'exFAT: saved again, everything skipped')
            equal(contents(tree(dest)), want(files), 'exFAT: saved again, nothing replaced')
        finally:
            run('fusermount', '-u', dmnt)


print('case: names one only on a case-insensitive disk, onto exFAT')
exfat_case()
finish()
