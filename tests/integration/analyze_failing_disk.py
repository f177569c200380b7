# timeout: 120
"""The analysis of an NTFS volume whose $MFT cannot be read in its middle (the failing-disk rig
fails one record's sectors): the analysis ends with the read error instead of a catalogue
missing files, and stores nothing, so a later query answers "no-scan". On a slow disk, the
queries sent while an analysis runs answer "no-scan" until it has stored its catalogue."""
import os
import re
from common import *
from failing_disk import FailingDisk, Rule

need_tools('mkntfs', 'ntfscp', 'istat')
w = workdir()
img = os.path.join(w, 'ntfs.img')
run('truncate', '-s', '16M', img)
run('mkntfs', '-F', '-Q', '-q', '-c', '4096', img)
small = os.path.join(w, 'small.txt')
with open(small, 'wb') as f:
    f.write(b'a small file\n')
for i in range(40):  # records from 64 on
    run('ntfscp', '-q', img, small, f'file{i:02}.txt')

# The $MFT's first cluster, from The Sleuth Kit's view of record 0.
lines = run('istat', img, '0').stdout.decode().splitlines()
at = next(i for i, l in enumerate(lines) if l.startswith('Type: $DATA'))
mft_cluster = int(re.findall(r'\d+', lines[at + 1])[0])
record = mft_cluster * 4096 + 80 * 1024

with FailingDisk(img, [Rule.eio(record, 1024)]) as disk:
    out = dm_cmd(call_line('analyze', {'image': disk.path, 'deletedDir': 'DELETED', 'orphansDir': 'ORPHANS'}, id=0),
                 call_line('selection', {}, id=1))
    answer = [l for l in out if l.get('id') == 0][0]
    check('reply' not in answer, f'no catalogue from a volume whose $MFT cannot be read: {answer}')
    equal(answer.get('error', {}).get('code'), 'io', 'the read error is the answer')
    after = [l for l in out if l.get('id') == 1][0]
    equal(after.get('error'), {'code': 'no-scan', 'detail': ''}, 'nothing stored')

# A slow $MFT: a query sent while the analysis runs finds no catalogue; after its reply, it does.
with FailingDisk(img, [Rule.slow(mft_cluster * 4096, 128 * 1024, 100)]) as disk, DmCmd() as d:
    d.send('analyze', {'image': disk.path, 'deletedDir': 'DELETED', 'orphansDir': 'ORPHANS'}, id='a',
           asynchronous=True)
    d.send('selection', id='during')
    during = d.until(lambda l: l.get('id') == 'during')[-1]
    d.until(lambda l: l.get('id') == 'a')
    d.send('selection', id='after')
    after = d.until(lambda l: l.get('id') == 'after')[-1]
    equal(during.get('error'), {'code': 'no-scan', 'detail': ''}, 'no catalogue while the analysis runs')
    equal(after.get('reply', {}).get('files'), 40, 'the catalogue once the analysis has answered')

# The same image, readable: every file listed (the failure above is the rig's, not the image's).
out = dm_cmd(call_line('analyze', {'image': img, 'deletedDir': 'DELETED', 'orphansDir': 'ORPHANS'}, id=0))
reply = [l for l in out if l.get('id') == 0][0]['reply']
equal(reply['volumes'][0]['files'], 40, 'the readable image lists its 40 files')
finish()
