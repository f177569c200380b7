# timeout: 60
"""Files a file system lists are not found again by the deep search; the same bytes in an
unlisted place are."""
import os
import sys

from common import *

sys.path.insert(0, os.path.join(SOURCE, 'tests', 'fixtures'))
import carve_files  # noqa: E402

need_tools('mkfs.vfat', 'mcopy')
w = workdir()
image = os.path.join(w, 'fat.img')
run('truncate', '-s', '16M', image)
run('mkfs.vfat', '-F', '16', '-s', '1', '--invariant', image)
pdf = carve_files.pdf_file(1, updates=1)
ole = carve_files.ole_file(2)
for name, data in (('a.pdf', pdf), ('b.doc', ole)):
    p = os.path.join(w, name)
    with open(p, 'wb') as f:
        f.write(data)
    run('mcopy', '-i', image, p, '::' + name.upper())
listed = sorted('/'.join(r['path']) for r in inspect('list', image) if 'path' in r)
# The listing is what tells the deep search where known files start: without both files in
# it the check below would prove nothing.
equal(listed, ['A.PDF', 'B.DOC'], 'the FAT listing')

# The same two files in the unused tail of the volume, on sector boundaries.
with open(image, 'r+b') as f:
    f.seek(12 << 20)
    f.write(pdf)
    f.seek((13 << 20) + 512)
    f.write(ole)
rows = inspect('carve', image)
finds = {(r['offset'], r['ext']) for r in rows[:-1]}
equal(finds, {(12 << 20, 'pdf'), ((13 << 20) + 512, 'doc')}, 'only the unlisted copies are found')
finish()
