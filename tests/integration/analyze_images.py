# timeout: 300
"""The analyze job on real multi-volume images made by sfdisk, sgdisk, mkfs and mtools: the
summary, its events, the integrity check against a mapfile, the deep search and its stop, and
browsing, selecting and previewing the stored catalogue, all through dm-cmd."""
import base64
import io
import os
import shutil
import struct
from common import *

need_tools('sfdisk', 'sgdisk', 'mkfs.vfat', 'mkntfs', 'ntfscp', 'mkfs.exfat', 'mcopy', 'mmd', 'mdel', 'ddrescuelog')
w = workdir()


def analyze(img, *queries, deleted='DELETED', carved=None):
    """analyze through dm-cmd, then each query (cmd, args) of the catalogue it stored: the
    "analyze" events' payloads and the answers (reply, error object or refusal) in call order."""
    args = {'image': img, 'deletedDir': deleted, 'orphansDir': 'ORPHANS'}
    if carved is not None:
        args['carvedDir'] = carved
    out = dm_cmd({'cmd': 'analyze', 'args': args, 'id': 0},
                 *({'cmd': c, 'args': a, 'id': i + 1} for i, (c, a) in enumerate(queries)))
    events = [l['payload'] for l in out if l.get('event') == 'analyze']
    answers = {l['id']: l.get('reply', l.get('error', l.get('refused'))) for l in out if 'id' in l}
    return events, [answers[i] for i in range(len(queries) + 1)]


def folder(key, query='', limit=100, kind=None):
    return ('folder', {'key': key, 'kind': kind, 'query': query, 'limit': limit})


def file_bytes(n, seed):
    return bytes((i * seed + i // 7) & 0xFF for i in range(n))


# A real JPEG and PNG to preview.
from PIL import Image
photo = os.path.join(w, 'photo.jpg')
Image.new('RGB', (64, 48), (200, 30, 90)).save(photo, quality=90)
png = os.path.join(w, 'pic.png')
Image.new('RGB', (20, 20), (10, 200, 30)).save(png)
notes = os.path.join(w, 'notes.txt')
with open(notes, 'wb') as f:
    f.write(file_bytes(5000, 3))
gone = os.path.join(w, 'gone.doc')
with open(gone, 'wb') as f:
    f.write(file_bytes(3000, 5))

# MBR: primary FAT16, extended chain of three logicals (FAT32, exFAT, unformatted), primary NTFS.
mbr = os.path.join(w, 'mbr.img')
run('truncate', '-s', '160M', mbr)
run('sfdisk', '-q', 'mbr.img', input=b'''label: dos
unit: sectors
mbr.img1 : start=2048, size=16384, type=6
mbr.img2 : start=18432, size=204800, type=f
mbr.img3 : start=223232, size=49152, type=7
mbr.img5 : size=40MiB, type=c
mbr.img6 : size=16MiB, type=7
mbr.img7 : size=8MiB, type=83
''', cwd=w)
run('mkfs.vfat', '-F', '16', '-s', '1', '--offset=2048', '--invariant', mbr, '8192')
fat16 = f'{mbr}@@{2048 * 512}'
run('mmd', '-i', fat16, '::DOCS', '::DOCS/OLD')
run('mcopy', '-i', fat16, photo, '::PHOTO.JPG')
run('mcopy', '-i', fat16, png, '::DOCS/pic.png')
run('mcopy', '-i', fat16, notes, '::DOCS/OLD/notes.txt')
run('mcopy', '-i', fat16, gone, '::gone.doc')
run('mdel', '-i', fat16, '::gone.doc')
ntfs = os.path.join(w, 'p.ntfs')
run('truncate', '-s', '24M', ntfs)
run('mkntfs', '-F', '-Q', '-q', '-p', '223232', '-H', '255', '-S', '63', ntfs)
run('ntfscp', '-q', ntfs, notes, 'report.txt')
run('dd', f'if={ntfs}', f'of={mbr}', 'bs=512', 'seek=223232', 'conv=notrunc', 'status=none')
parts = inspect('partitions', mbr)
logical = [r for r in parts if r['number'] in (2, 3, 4)]
run('mkfs.vfat', '-F', '32', '-s', '1', f'--offset={logical[0]["start"] // 512}', '--invariant', mbr,
    str(logical[0]['len'] // 1024))
run('mcopy', '-i', f'{mbr}@@{logical[0]["start"]}', notes, '::a.txt')
ex = os.path.join(w, 'l.exfat')
run('truncate', '-s', str(logical[1]['len']), ex)
run('mkfs.exfat', ex)
run('dd', f'if={ex}', f'of={mbr}', 'bs=512', f'seek={logical[1]["start"] // 512}', 'conv=notrunc', 'status=none')
# A photo in the unformatted partition, for the deep search only.
with open(mbr, 'r+b') as f, open(photo, 'rb') as p:
    f.seek(logical[2]['start'] + 8192)
    f.write(p.read())
parts = inspect('partitions', mbr)
by_number = {p['number']: p for p in parts}
image_size = os.path.getsize(mbr)
listed = {}
for l in inspect('list', mbr):
    if 'entries' in l:
        listed[l['volume']] = l['entries']

# No mapfile: everything unchecked.
events, replies = analyze(mbr, folder('', limit=10), folder('0/DOCS/OLD', limit=10), ('selection', {}))
summary, root, old, selection = replies
equal([(v['key'], v['number'], v['fs'], v['size'], v['files'], v['fallbacks']) for v in summary['volumes']],
      [('0', 1, 'FAT16', by_number[1]['len'], listed[1], []), ('1', 2, 'FAT32', by_number[2]['len'], listed[2], []),
       ('2', 3, 'exFAT', by_number[3]['len'], listed[3], []), ('3', 5, 'NTFS', by_number[5]['len'], listed[5], [])],
      'volumes: keys, numbers, boot-sector kinds, sizes, listings')
equal(summary['unsupported'], [[4, 'unknown', by_number[4]['len']]], 'the unformatted partition, as an array')
equal((summary['files'], summary['deleted'], summary['carved'], summary['deep']), (6, 1, 0, None), 'file counts')
equal(summary['bytes'], sum(os.path.getsize(p) for p in (photo, png, notes, gone, notes, notes)), 'bytes')
equal((summary['photo'], summary['document'], summary['other']), (2, 4, 0), 'kinds')
equal((summary['unchecked'], summary['has_map'], summary['copied'], summary['image_size']),
      (6, False, image_size, image_size), 'no mapfile')
equal(summary['folders'], 3, 'folders below the volume roots (DOCS, DOCS/OLD, DELETED)')
equal(list(summary.keys()), ['volumes', 'unsupported', 'folders', 'files', 'bytes', 'deleted', 'carved', 'deep',
                             'photo', 'video', 'document', 'other', 'intact', 'damaged', 'partial', 'unchecked',
                             'has_map', 'image_size', 'copied', 'deleted_dir'], 'summary key order')
equal(events[0], {'stage': 'partitions', 'done': 0, 'total': 1, 'found': 0}, 'first event')
files_events = [e for e in events if e['stage'] == 'files']
check(files_events and files_events[0]['done'] == 0, 'files events start at record 0')
check(files_events[-1]['done'] == files_events[-1]['total'] > 0, 'files events end with done = total')
equal(events[-1], {'stage': 'check', 'done': 6, 'total': 6, 'found': 0}, 'last event')
check(not any(e['stage'] == 'carve' for e in events), 'no carve event without a deep search')
equal([f['name'] for f in root['folders']], ['exFAT', 'FAT16', 'FAT32', 'NTFS'], 'volume roots by name')
equal(old['trail'], [{'key': '0', 'name': 'FAT16'}, {'key': '0/DOCS', 'name': 'DOCS'},
                     {'key': '0/DOCS/OLD', 'name': 'OLD'}], 'trail')
equal([(f['name'], f['folder'], f['size']) for f in old['files']], [('notes.txt', 'DOCS/OLD', 5000)], 'files of a folder')
equal((selection['files'], selection['deleted']), (5, 0), 'first selection leaves the deleted file out')

# Folder names pass once through the name sanitiser, and the deleted test uses the result.
for given, used in [('../DEL', '.._DEL'), ('', '_'), ('/abs', '_abs'), ('..', '_'), ('.', '_')]:
    _, replies = analyze(mbr, folder('0'), deleted=given)
    equal((replies[0]['deleted'], sorted(f['name'] for f in replies[1]['folders'])), (1, sorted(['DOCS', used])),
          f'deleted folder {given!r}')

# Preview of the real photos, byte for byte.
_, replies = analyze(mbr, folder('0', query='.'))
ids = {f['name']: f['id'] for f in replies[1]['files']}
_, replies = analyze(mbr, ('preview', {'id': ids['PHOTO.JPG']}), ('preview', {'id': ids['pic.png']}),
                     ('preview', {'id': ids['notes.txt']}), ('preview', {'id': 99999}))
# Thumbnails, read back by PIL: pictures smaller than one keep their size; an opaque PNG
# becomes a JPEG.
for reply, size, colour, what in ((replies[1], (64, 48), (200, 30, 90), 'JPEG preview'),
                                  (replies[2], (20, 20), (10, 200, 30), 'PNG preview')):
    head, data = reply.split(',', 1)
    shown = Image.open(io.BytesIO(base64.b64decode(data))).convert('RGB')
    equal((head, shown.size), ('data:image/jpeg;base64', size), what)
    middle = shown.getpixel((size[0] // 2, size[1] // 2))
    check(all(abs(a - b) < 12 for a, b in zip(middle, colour)), f'{what}: colour {middle}')
equal(replies[3:], [None, None], 'no preview for a text file or an unknown id')

# A mapfile: all copied but one bad sector in the photo's data; read back by ddrescuelog.
with open(mbr, 'rb') as f:
    data = f.read()
with open(photo, 'rb') as f:
    at = data.find(f.read())
check(2048 * 512 < at < 18432 * 512, 'the photo lies in the FAT16 volume')
bad = at - at % 512 + 512
with open(mbr + '.map', 'w') as f:
    f.write(f'# Mapfile\n0x0 +\n0x0 {hex(bad)} +\n{hex(bad)} 0x200 -\n{hex(bad + 512)} {hex(image_size - bad - 512)} +\n')
r = run('ddrescuelog', '-t', mbr + '.map')
check(b'bad' in r.stdout.lower() or b'errsize' in r.stdout.lower() or r.returncode == 0, 'ddrescuelog reads the mapfile')
_, replies = analyze(mbr, folder('0', query='.'))
summary, found = replies
equal((summary['has_map'], summary['copied'], summary['damaged'], summary['intact']),
      (True, image_size - 512, 1, 5), 'one damaged file against the map')
equal([f['name'] for f in found['files'] if f['state'] == 'damaged'], ['PHOTO.JPG'], 'the damaged file')
with open(mbr + '.map', 'w') as f:
    f.write('not a mapfile\n')
_, replies = analyze(mbr)
equal((replies[0]['has_map'], replies[0]['copied'], replies[0]['unchecked']), (False, image_size, 6), 'invalid mapfile')
os.remove(mbr + '.map')

# A FAT chain cut short after its first cluster (in both FATs): the file is partial, map or not.
short = os.path.join(w, 'short.img')
shutil.copyfile(mbr, short)
with open(short, 'r+b') as f:
    vol = 2048 * 512
    f.seek(vol)
    bpb = f.read(512)
    per_sector, per_cluster, reserved, nfats, root_entries = struct.unpack_from('<HBHBH', bpb, 11)
    fat_sectors = struct.unpack_from('<H', bpb, 22)[0]
    data_start = vol + (reserved + nfats * fat_sectors) * per_sector + root_entries * 32
    with open(notes, 'rb') as n:
        at = data.find(n.read())
    cluster = (at - data_start) // (per_sector * per_cluster) + 2
    for k in range(nfats):
        f.seek(vol + (reserved + k * fat_sectors) * per_sector + 2 * cluster)
        f.write(struct.pack('<H', 0xFFFF))
_, replies = analyze(short, folder('0/DOCS/OLD'))
equal((replies[0]['partial'], replies[0]['unchecked']), (1, 5), 'one partial file')
equal([(f['name'], f['state']) for f in replies[1]['files']], [('notes.txt', 'partial')], 'the short chain')

# Deep search: its volume last, its extension folders under the volume key, unselected.
events, replies = analyze(mbr, folder('4'), ('selection', {}), carved='Found/../x')
summary, carved_root, selection = replies
last = summary['volumes'][-1]
equal((last['key'], last['number'], last['fs'], last['size']), ('4', 0, 'carved', 0 + image_size), 'deep-search volume')
equal(summary['deep'], {'scanned': image_size, 'found': last['files'], 'cancelled': False}, 'deep result')
check(summary['carved'] >= 1, 'the photo in the unformatted partition is found')
check('4/jpg' in [f['key'] for f in carved_root['folders']], 'extension folder under the volume key')
equal(selection['files'], 5, 'deep-search files are not selected beside file-system files')
carve = [e for e in events if e['stage'] == 'carve']
check(carve and carve[-1]['done'] == carve[-1]['total'] == image_size, 'last carve event has done = total')
equal(events[-1]['stage'], 'check', 'check is still last')

# A stop while the volumes are listed ends the deep search at its first poll (the sparse tail
# makes the image long enough that the search is still ahead); the analysis is still stored.
big = os.path.join(w, 'big.img')
shutil.copyfile(mbr, big)
os.truncate(big, 4 << 30)
with DmCmd() as d:
    d.send('analyze', {'image': big, 'deletedDir': 'DELETED', 'orphansDir': 'ORPHANS', 'carvedDir': 'CARVED'},
           id=1, asynchronous=True)
    d.until(lambda l: l.get('event') == 'analyze' and l['payload']['stage'] == 'partitions')
    d.send('stop', id=2)
    lines = d.until(lambda l: l.get('id') == 1)
    d.send('selection', id=3)
    selection = d.until(lambda l: l.get('id') == 3)[-1]
deep = lines[-1]['reply']['deep']
check(deep['cancelled'] and deep['scanned'] < 4 << 30, f'stopped deep search: {deep}')
equal(selection.get('reply', {}).get('files'), 5, 'the stopped analysis is stored')

# A failed analysis leaves nothing to browse.
out = dm_cmd({'cmd': 'analyze', 'args': {'image': os.path.join(w, 'missing.img'), 'deletedDir': 'D',
                                          'orphansDir': 'O'}, 'id': 0},
             {'cmd': 'selection', 'id': 1}, {'cmd': 'folder', 'args': folder('')[1], 'id': 2},
             {'cmd': 'select', 'args': {'folder': '', 'ids': [], 'on': True}, 'id': 3})
errors = {l['id']: l.get('error') for l in out if 'id' in l}
equal(errors[0]['code'], 'device-lost', 'missing image')
equal([errors[1], errors[2], errors[3]], [{'code': 'no-scan', 'detail': ''}] * 3, 'no-scan after a failed analysis')

# GPT with a gap in its slots.
gpt = os.path.join(w, 'gpt.img')
run('truncate', '-s', '64M', gpt)
run('sgdisk', '-n', '1:2048:+8M', '-n', '3:0:+16M', '-n', '6:0:+4M', gpt)
run('mkfs.vfat', '-F', '16', '-s', '1', '--offset=2048', '--invariant', gpt, '8192')
run('mcopy', '-i', f'{gpt}@@{2048 * 512}', notes, '::n.txt')
gparts = {p['number']: p for p in inspect('partitions', gpt)}
_, replies = analyze(gpt)
equal([(v['key'], v['number'], v['fs'], v['files']) for v in replies[0]['volumes']], [('0', 1, 'FAT16', 1)], 'GPT volume')
equal(replies[0]['unsupported'], [[3, 'unknown', gparts[3]['len']], [6, 'unknown', gparts[6]['len']]], 'GPT gaps')

finish()
