# timeout: 300
"""NTFS volumes made by Windows and by the Linux ntfs3 driver (shared fixtures), listed and read
by dm-inspect and compared with The Sleuth Kit."""
import os
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'lib'))
from ntfs_compare import *  # noqa: E402

need_tools('fls', 'icat', 'mmls')
need_shared_fixtures()
w = workdir()
for name in ['ntfs_index.raw.gz', 'ntfs3.raw.gz']:
    if not has_shared_fixture(name):
        continue
    img = shared_fixture(name, w)
    lines = inspect('list', img)
    heads = [l for l in lines if 'fs' in l or 'unsupported' in l]
    ntfs = [h for h in heads if h.get('fs') == 'NTFS']
    equal(len(ntfs), 1, f'{name}: one NTFS volume')
    if not ntfs:
        continue
    vol = ntfs[0]['volume']
    start = [p['start'] for p in inspect('partitions', img) if p['number'] == vol][0]
    body = [l for l in lines if l.get('volume') == vol and ('path' in l or 'folder' in l)]
    equal(ntfs[0]['damaged_records'], 0, f'{name}: no damaged records')
    listed = compare_listing(body, fls_rows(img, start // 512), fls_times(img, start // 512), name)
    check(len(listed) > 0, f'{name}: files listed')
    compare_bytes(img, str(vol), sorted(listed)[:300], name, start // 512)
finish()
