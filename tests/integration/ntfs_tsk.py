# timeout: 300
"""An NTFS volume made by mkntfs and filled through ntfs-3g, listed and read by dm-inspect and
compared with The Sleuth Kit: paths, sizes, times and every file's bytes."""
import os
import re
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'lib'))
from ntfs_compare import *  # noqa: E402

need_tools('mkntfs', 'ntfs-3g', 'setfattr', 'fls', 'icat')
if not os.path.exists('/dev/fuse'):
    skip('no /dev/fuse')
need_root()
w = workdir()
img = os.path.join(w, 'ntfs.img')
run(os.path.join(SOURCE, 'tests', 'fixtures', 'make_ntfs.sh'), img)

lines = inspect('list', img)
head = lines[0]
equal((head['fs'], head['fallbacks'], head['damaged_records'], head['incomplete']), ('NTFS', [], 0, 0), 'volume head')
check(head['system_skipped'] > 0, 'metadata records counted as system_skipped')
listed = compare_listing(lines[1:], fls_rows(img), fls_times(img), 'ntfs-3g volume')

by_name = {e['path'][-1]: e for e in listed.values()}
for name in ['fragmented.bin', 'sparse.bin', 'lznt1.txt', 'mixed.bin', 'large.bin', 'small.txt', 'with_ads.txt',
             'deeper.bin', 'Twin.txt', 'café 日本.txt', 'with_colon.txt', 'deleted_root_file.txt',
             'deleted_in_live.txt']:
    check(name in by_name, f'{name} listed')
check(any(re.match(r'twin \(rec\d+\)\.txt', n, re.I) for n in by_name), 'case twin renamed')
check(['DELETED', 'docs', 'deleted_in_live.txt'] in [e['path'] for e in listed.values()], 'deleted file in a live folder')
check(any(e['path'][:2] == ['DELETED', 'ORPHANS'] and e['path'][2].endswith('_gone1.txt') for e in listed.values()),
      'file of a deleted folder is an orphan')
check(head['orphans'] >= 2, 'orphans counted')

# Bytes of every file but the deleted filler pieces, whose clusters the later files took over.
ids = [e['id'] for e in listed.values() if not re.match(r'^\d+_h\d{4}$', e['path'][-1]) and e['path'][-1] != 'filler']
compare_bytes(img, '1', ids, 'ntfs-3g volume')

# Different folder names are honoured.
named = inspect('list', img, '--deleted-dir', 'Gone', '--orphans-dir', 'Lost')
check(any(l.get('path', [''])[:2] == ['Gone', 'Lost'] for l in named), 'custom deleted and orphans folder names')
finish()
