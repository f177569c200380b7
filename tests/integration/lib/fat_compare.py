"""Comparing a FAT or exFAT listing of dm-inspect with The Sleuth Kit's fls, keyed by
(kind, deleted, path as fls prints it), kind 'r' for a file and 'd' for a folder."""
import re

from common import *

FLS_LINE = re.compile(r'^(\S)/(\S) (\* )?(\d+):\t(.*)$')
TSK_METADATA = ('$MBR', '$FAT1', '$FAT2', '$OrphanFiles', '$ALLOC_BITMAP', '$UPCASE_TABLE')
RENAMED = re.compile(r' \(rec\d+(-\d+)?\)(?=\.[^.]*$|$)')


def fls_listing(img, sector=0):
    """{(kind, deleted, path): inode} of fls -r -p without the file system's own metadata, and
    the names fls could only place in $OrphanFiles."""
    out, orphans = {}, set()
    for line in run('fls', '-r', '-p', '-o', sector, img).stdout.decode().splitlines():
        m = FLS_LINE.match(line)
        if not m or m.group(1) in 'vV' or m.group(5).endswith('(Volume Label Entry)'):
            continue
        top, _, rest = m.group(5).partition('/')
        if top == '$OrphanFiles' and rest:
            orphans.add(rest.split('/')[-1])
        if top in TSK_METADATA:
            continue
        out[('d' if m.group(1) == 'd' else 'r', m.group(3) is not None, m.group(5))] = m.group(4)
    return out, orphans


def our_listing(img):
    """Head line and {(kind, deleted, path as fls would print it): row}. A name that two
    entries share is kept once by fls and made unique by us with a " (recN)" tag."""
    rows = inspect('list', img)
    out = {}
    for r in rows[1:]:
        p = r.get('path') or r.get('folder')
        deleted = p[0] == 'DELETED'
        p = [RENAMED.sub('', c) for c in (p[1:] if deleted else p)]
        out[('r' if 'path' in r else 'd', deleted, '/'.join(p))] = r
    return rows[0], out
