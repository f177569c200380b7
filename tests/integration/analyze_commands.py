# timeout: 120
"""The analysis commands through dm-cmd, as the page calls them: analyze with its events,
folder, select, selection, preview and write_report, "no-scan" before any analysis and after a
failed one, and the argument refusals."""
import base64
import io
import os
from common import *

need_tools('mkfs.vfat', 'mcopy', 'mmd')
if not os.path.exists(os.path.join(BUILD, 'dm-cmd')):
    skip('no build/dm-cmd in this build: the command layer is not part of it yet')
w = workdir()

from PIL import Image
photo = os.path.join(w, 'photo.jpg')
Image.new('RGB', (32, 24), (200, 30, 90)).save(photo, quality=90)
img = os.path.join(w, 'disk.img')
run('mkfs.vfat', '-F', '16', '-C', img, '16384')
run('mmd', '-i', img, '::Fotos')
run('mcopy', '-i', img, photo, '::Fotos/PHOTO.JPG')
run('mcopy', '-i', img, photo, '::b.jpg')
pictures = {}
for ext in ('gif', 'bmp', 'webp'):
    pictures[ext] = os.path.join(w, 'pic.' + ext)
    Image.new('RGB', (16, 12), (20, 90, 200)).save(pictures[ext])
notes = os.path.join(w, 'notes.txt')
with open(notes, 'w') as f:
    f.write('not a picture')
run('mmd', '-i', img, '::Mix')
run('mcopy', '-i', img, *pictures.values(), notes, '::Mix')


def call(cmd, args=None, id=None):
    return {'cmd': cmd, 'args': args or {}, 'id': id if id is not None else cmd}


def answers(out):
    return {l['id']: l.get('reply', l.get('error', l.get('refused'))) for l in out if 'id' in l}


no_scan = {'code': 'no-scan', 'detail': ''}
out = dm_cmd(call('selection'), call('folder', {'key': '', 'query': '', 'limit': 10}),
             call('select', {'ids': [], 'on': True}), call('preview', {'id': 0}),
             call('analyze', {'image': os.path.join(w, 'missing.img'), 'deletedDir': 'D', 'orphansDir': 'O'}, id='bad'),
             call('selection', id='after-bad'))
a = answers(out)
equal([a['selection'], a['folder'], a['select'], a['preview']], [no_scan] * 4, 'no-scan before any analysis')
equal(a['bad']['code'], 'device-lost', 'missing image')
equal(a['after-bad'], no_scan, 'no-scan after a failed analysis')

out = dm_cmd(call('analyze', {'image': img, 'deletedDir': 'DELETED', 'orphansDir': 'ORPHANS', 'carvedDir': None}),
             call('folder', {'key': '0/Fotos', 'kind': None, 'query': '', 'limit': 10}),
             call('folder', {'key': '', 'query': ' JPG ', 'limit': 10}, id='search'),
             call('select', {'folder': '', 'ids': [], 'on': False}, id='none'),
             call('select', {'folder': None, 'ids': [1, 99999], 'on': True}, id='one'),
             call('selection'),
             call('preview', {'id': 7}, id='unknown'),
             call('write_report', {'dest': w, 'name': 'CON', 'text': 'a\nb'}),
             call('select', {'ids': [0], 'on': 1}, id='refused'),
             call('folder', {'key': '', 'query': '', 'limit': -1}, id='refused2'))
a = answers(out)
events = [l['payload'] for l in out if l.get('event') == 'analyze']
equal(events[0], {'stage': 'partitions', 'done': 0, 'total': 1, 'found': 0}, 'first event')
equal(events[-1], {'stage': 'check', 'done': 6, 'total': 6, 'found': 0}, 'last event')
s = a['analyze']
equal([(v['key'], v['fs'], v['files']) for v in s['volumes']], [('0', 'FAT16', 6)], 'volume')
equal((s['files'], s['photo'], s['deep'], s['has_map'], s['unchecked']), (6, 5, None, False, 6), 'summary')
equal([(f['name'], f['folder'], f['kind'], f['state']) for f in a['folder']['files']],
      [('PHOTO.JPG', 'Fotos', 'photo', 'unchecked')], 'folder')
equal(a['folder']['trail'], [{'key': '0', 'name': 'FAT16'}, {'key': '0/Fotos', 'name': 'Fotos'}], 'trail')
equal((a['search']['total'], a['search']['folders']), (2, []), 'search')
equal(a['none']['files'], 0, 'select none')
equal((a['one']['files'], a['selection']['files']), (1, 1), 'select one id, the other out of range')
equal(a['unknown'], None, 'no preview for an unknown id')
equal(a['write_report'], os.path.join(w, '_CON.txt'), 'report path')
with open(os.path.join(w, '_CON.txt'), 'rb') as f:
    equal(f.read(), b'\xef\xbb\xbfa\r\nb', 'report bytes')
check(isinstance(a['refused'], str) and 'on' in a['refused'], f'on given as 1 is refused: {a["refused"]}')
check(isinstance(a['refused2'], str) and 'limit' in a['refused2'], f'limit -1 is refused: {a["refused2"]}')

ids = {f['name']: f['id'] for f in a['search']['files']}
out = dm_cmd(call('analyze', {'image': img, 'deletedDir': 'DELETED', 'orphansDir': 'ORPHANS'}),
             call('preview', {'id': ids['PHOTO.JPG'], 'side': 200}))
# A photo smaller than a thumbnail keeps its size, encoded again; read back by PIL.
head, data = answers(out)['preview'].split(',', 1)
shown = Image.open(io.BytesIO(base64.b64decode(data))).convert('RGB')
equal((head, shown.size), ('data:image/jpeg;base64', (32, 24)), 'preview')
check(all(abs(a - b) < 12 for a, b in zip(shown.getpixel((16, 12)), (200, 30, 90))), f'preview colour {shown.getpixel((16, 12))}')

# What the page sends beyond the plain cases, answered through the wire as the functions
# answer it: previews of every picture kind, an unknown folder, a kind filter, a limit of 0,
# a selection by an unknown folder, report names that are no plain name, a missing folder.
out = dm_cmd(call('analyze', {'image': img, 'deletedDir': 'DELETED', 'orphansDir': 'ORPHANS'}),
             call('folder', {'key': '0/Mix', 'query': '', 'limit': 10}, id='mix'))
mix = {f['name']: f for f in answers(out)['mix']['files']}
equal(sorted(mix), ['notes.txt', 'pic.bmp', 'pic.gif', 'pic.webp'], 'the mixed folder')
mime = {'gif': 'image/gif', 'bmp': 'image/bmp', 'webp': 'image/webp'}
out = dm_cmd(call('analyze', {'image': img, 'deletedDir': 'DELETED', 'orphansDir': 'ORPHANS'}),
             *[call('preview', {'id': mix['pic.' + e]['id']}, id=e) for e in mime],
             call('preview', {'id': mix['notes.txt']['id']}, id='text'),
             call('folder', {'key': '0/Nope', 'query': '', 'limit': 10}, id='nope'),
             call('folder', {'key': '0/Mix', 'kind': 'photo', 'query': '', 'limit': 10}, id='photos'),
             call('folder', {'key': '0/Mix', 'query': '', 'limit': 0}, id='zero'),
             call('folder', {'key': '0/Mix', 'query': '', 'limit': 10}, id='whole'),
             *[call('folder', {'key': '0/Mix', 'query': '', 'limit': 3, 'start': s}, id=f'from{s}') for s in (0, 3, 6)],
             call('folder', {'key': '0/Mix', 'query': '', 'limit': 3, 'start': None}, id='from-null'),
             call('folder', {'key': '0/Mix', 'query': '', 'limit': 3, 'start': -3}, id='from-negative'),
             call('select', {'folder': '', 'ids': [], 'on': False}, id='clear'),
             call('select', {'folder': '9/none', 'ids': [], 'on': True}, id='unknown-folder'),
             call('write_report', {'dest': w, 'name': 'a/b:c', 'text': 'x'}, id='slashes'),
             call('write_report', {'dest': w, 'name': '', 'text': 'x'}, id='empty'),
             call('write_report', {'dest': os.path.join(w, 'missing'), 'name': 'r', 'text': 'x'}, id='missing'))
a = answers(out)
# Each kind, decoded and encoded again as a small JPEG; read back by PIL.
for e in mime:
    head, data = a[e].split(',', 1)
    shown = Image.open(io.BytesIO(base64.b64decode(data))).convert('RGB')
    equal((head, shown.size), ('data:image/jpeg;base64', (16, 12)), f'{e} preview')
    check(all(abs(x - y) < 12 for x, y in zip(shown.getpixel((8, 6)), (20, 90, 200))), f'{e} preview colour {shown.getpixel((8, 6))}')
equal(a['text'], None, 'no preview for a text file')
equal((a['nope']['key'], a['nope']['trail']), ('', []), 'an unknown folder lists the top')
equal(sorted(f['name'] for f in a['photos']['files']), ['pic.bmp', 'pic.gif', 'pic.webp'], 'the photo filter')
equal((a['zero']['files'], a['zero']['count']), ([], 4), 'limit 0: no rows, the count still given')
equal([f['id'] for s in (0, 3, 6) for f in a[f'from{s}']['files']], [f['id'] for f in a['whole']['files']],
      'pages from an offset, end to end, make the folder')
equal([(a[f'from{s}']['start'], a[f'from{s}']['total'], len(a[f'from{s}']['files'])) for s in (0, 3, 6)],
      [(0, 4, 3), (3, 4, 1), (6, 4, 0)], 'each page says where it starts and the total')
equal((a['from-null']['start'], len(a['from-null']['files'])), (0, 3), 'a null start is the first page')
check(isinstance(a['from-negative'], str) and 'start' in a['from-negative'], f'start -3 is refused: {a["from-negative"]}')
equal(a['unknown-folder']['files'], 0, 'an unknown folder selects nothing')
equal((a['slashes'], a['empty']), (os.path.join(w, 'a_b_c.txt'), os.path.join(w, '_.txt')), 'report names')
equal(a['missing']['code'], 'device-lost', 'a missing folder')
check(not os.path.exists(os.path.join(w, 'missing')), 'the missing folder is not made')

# Found files only: being the whole catalogue, they are selected from the start.
raw = os.path.join(w, 'raw.img')
with open(raw, 'wb') as f, open(photo, 'rb') as p:
    f.truncate(4 << 20)
    f.seek(64 << 10)
    f.write(p.read())
out = dm_cmd(call('analyze', {'image': raw, 'deletedDir': 'DELETED', 'orphansDir': 'ORPHANS', 'carvedDir': 'Found'}),
             call('selection'))
a = answers(out)
equal((a['analyze']['carved'], a['selection']['files']), (1, 1), 'found files alone are selected')

finish()
