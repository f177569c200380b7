# timeout: 300
"""$MFT records the copy did not read. An NTFS volume made with mkntfs and filled through
ntfs-3g holds a folder of 40 files; the records of two of them are zeroed and marked "-" in the
image's mapfile, as a copy writes an unread area. Through dm-cmd all 40 names are listed, as fls
lists them from the folder's index; 38 save with the bytes icat gives; the 2 are damaged, start
unselected, keep the index's size and count in damaged_records, and chosen anyway they are
named among the files that could not be saved, with no file written. The untouched volume with a map
of nothing unread lists 40 intact files and no damaged record; without a map the zeroed records
look unused, as they always did. A folder whose record was not read keeps its files in place."""
import os
import re
import shutil
import struct
import sys
from common import *

sys.path.insert(0, os.path.join(SOURCE, 'tests', 'fixtures'))
from fat_images import ntfs_mounted  # noqa: E402

need_tools('mkntfs', 'ntfs-3g', 'fls', 'icat', 'ddrescuelog')
if not os.path.exists('/dev/fuse'):
    skip('no /dev/fuse')
need_root()
w = workdir()
img = os.path.join(w, 'ntfs.img')
FILES = 40
# Sizes from resident values to several clusters.
CONTENT = {f'photo {i:02d}.jpg': bytes((i * 37 + k // 3) & 0xFF for k in range(300 + 1500 * i)) for i in range(FILES)}

INNER = b'a photo in a folder whose record is lost\n' * 100
run('truncate', '-s', '16M', img)
run('mkntfs', '-F', '-Q', '-q', '-L', 'UNREAD', img)
with ntfs_mounted(img) as mnt:
    os.mkdir(os.path.join(mnt, 'photos'))
    for name, data in CONTENT.items():
        with open(os.path.join(mnt, 'photos', name), 'wb') as f:
            f.write(data)
    os.mkdir(os.path.join(mnt, 'photos', 'album'))
    with open(os.path.join(mnt, 'photos', 'album', 'inner.jpg'), 'wb') as f:
        f.write(INNER)

# fls names every file with its record, from the folder's index.
rows = run('fls', '-r', '-p', img).stdout.decode().splitlines()
records = {}
for line in rows:
    m = re.match(r'r/r (\d+)-\d+-\d+:\s+photos/(.+)$', line)
    if m:
        records[m.group(2)] = int(m.group(1))
album = next(int(m.group(1)) for m in (re.match(r'd/d (\d+)-\d+-\d+:\s+photos/album$', l) for l in rows) if m)
equal(sorted(records), sorted([*CONTENT, 'album/inner.jpg']), 'fls lists the 40 files of the folder and the one of its album')
del records['album/inner.jpg']

with open(img, 'rb') as f:
    boot = f.read(512)
cluster = struct.unpack_from('<H', boot, 11)[0] * boot[13]
mft = struct.unpack_from('<Q', boot, 48)[0] * cluster
clusters_per_record = struct.unpack_from('<b', boot, 64)[0]
record_size = 1 << -clusters_per_record if clusters_per_record < 0 else clusters_per_record * cluster
size = os.path.getsize(img)
lost = ['photo 07.jpg', 'photo 23.jpg']
holes = sorted(mft + records[n] * record_size for n in lost)

zeroed = os.path.join(w, 'zeroed.img')
shutil.copyfile(img, zeroed)
with open(zeroed, 'r+b') as f:
    for at in holes:
        f.seek(at)
        f.write(b'\0' * record_size)


def write_map(image, bad):
    """A finished copy's mapfile with the [at, at + record_size) areas marked bad."""
    lines, pos = ['# Mapfile', '0x0 +'], 0
    for at in bad:
        if at > pos:
            lines.append(f'{hex(pos)} {hex(at - pos)} +')
        lines.append(f'{hex(at)} {hex(record_size)} -')
        pos = at + record_size
    lines.append(f'{hex(pos)} {hex(size - pos)} +')
    with open(image + '.map', 'w') as f:
        f.write('\n'.join(lines) + '\n')
    r = run('ddrescuelog', '-t', image + '.map', check=False)
    equal(r.returncode, 0, f'ddrescuelog reads the mapfile of {os.path.basename(image)}')


def analyze(image, save_to=None):
    """The summary and the photos folder's files, after a save of the first selection."""
    calls = [{'cmd': 'analyze', 'args': {'image': image, 'deletedDir': 'DELETED', 'orphansDir': 'ORPHANS'}, 'id': 0},
             {'cmd': 'folder', 'args': {'key': '0/photos', 'kind': None, 'query': '', 'limit': 100}, 'id': 1}]
    if save_to:
        calls.append({'cmd': 'save', 'args': {'dest': save_to, 'partitionDir': 'P{n}'}, 'id': 2})
    out = {l['id']: l.get('reply', l.get('error')) for l in dm_cmd(*calls) if 'id' in l}
    return out[0], {f['name']: f for f in out[1]['files']}, out.get(2)


write_map(zeroed, holes)
saved = os.path.join(w, 'saved')
os.mkdir(saved)
summary, files, save = analyze(zeroed, saved)
equal(sorted(files), sorted(CONTENT), 'unread records: every name fls lists is listed')
equal(summary['volumes'][0]['damaged_records'], 2, 'unread records: damaged_records')
for name, f in files.items():
    want = ('damaged', False) if name in lost else ('intact', True)
    equal((f['state'], f['selected'], f['deleted']), (*want, False), f'unread records: {name}')
    equal(f['size'], len(CONTENT[name]), f'unread records: size of {name}')
check(save is not None and 'error' not in save, f'unread records: the selection saves ({save})')
saved_files = {}
for root, _, names in os.walk(saved):
    for n in names:
        saved_files[n] = os.path.join(root, n)
for name, data in CONTENT.items():
    if name in lost:
        check(name not in saved_files, f'unread records: {name} is not saved')
        continue
    icat = run('icat', img, str(records[name])).stdout
    equal(icat, data, f'icat gives the written bytes of {name}')
    with open(saved_files[name], 'rb') as f:
        equal(f.read(), icat, f'unread records: saved bytes of {name}')

# Chosen anyway, the two are not saved: nothing of them is known but their names.
everything = os.path.join(w, 'everything')
os.mkdir(everything)
out = {l['id']: l.get('reply', l.get('error')) for l in dm_cmd(
    {'cmd': 'analyze', 'args': {'image': zeroed, 'deletedDir': 'DELETED', 'orphansDir': 'ORPHANS'}, 'id': 0},
    {'cmd': 'select', 'args': {'folder': '', 'ids': [], 'on': True}, 'id': 1},
    {'cmd': 'save', 'args': {'dest': everything, 'partitionDir': 'P{n}'}, 'id': 2}) if 'id' in l}
equal((out[2]['copied'], out[2]['errors'], sorted(out[2]['failed'])),
      (FILES - 2 + 1, 2, sorted('photos\\' + n for n in lost)), 'unread records chosen: saved and failed')
left = [n for _, _, names in os.walk(everything) for n in names]
check(not set(lost) & set(left), 'unread records chosen: no file is written for them')

# A folder whose own record was not read: its index entry names it, and its files keep their place.
lost_folder = os.path.join(w, 'lost_folder.img')
shutil.copyfile(img, lost_folder)
with open(lost_folder, 'r+b') as f:
    f.seek(mft + album * record_size)
    f.write(b'\0' * record_size)
write_map(lost_folder, [mft + album * record_size])
out = {l['id']: l.get('reply', l.get('error')) for l in dm_cmd(
    {'cmd': 'analyze', 'args': {'image': lost_folder, 'deletedDir': 'DELETED', 'orphansDir': 'ORPHANS'}, 'id': 0},
    {'cmd': 'folder', 'args': {'key': '0/photos/album', 'kind': None, 'query': '', 'limit': 100}, 'id': 1}) if 'id' in l}
equal((out[0]['volumes'][0]['damaged_records'], [(f['name'], f['state'], f['selected']) for f in out[1]['files']]),
      (1, [('inner.jpg', 'intact', True)]), 'a folder whose record was not read keeps its files')

# The same volume read whole, and the zeroed one without a map.
write_map(img, [])
summary, files, _ = analyze(img)
equal((len(files), summary['volumes'][0]['damaged_records'], summary['intact']), (FILES, 0, FILES + 1),
      'nothing unread: 40 intact files, and the album\'s')
os.remove(zeroed + '.map')
summary, files, _ = analyze(zeroed)
equal((sorted(files), summary['volumes'][0]['damaged_records']), (sorted(set(CONTENT) - set(lost)), 0),
      'zeroed records without a map look unused')
finish()
