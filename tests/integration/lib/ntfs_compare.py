"""Comparing an NTFS listing of dm-inspect with The Sleuth Kit's, with the differences our
reader defines: deleted files under the deleted-files folder, files of a deleted or reused
folder under the orphans folder as "record_name", metadata records and $Extend left out,
folders listed apart, no alternate streams, Windows-valid and unique names."""
import hashlib
import os
import re
import subprocess

from common import *

FILETIME_UNIX = 116444736000000000
FORBIDDEN = set('<>:"/\\|?*') | {chr(c) for c in range(32)}
RENAMED = re.compile(r'^(.*) \(rec(\d+)(?:-\d+)?\)(\.[^.]*)?$')


def sanitized(name):
    s = ''.join('_' if c in FORBIDDEN else c for c in name).rstrip(' .')
    return s or '_'


def plain_name(component, rec):
    """Undo the " (recN)" suffix that keeps case twins apart."""
    m = RENAMED.match(component)
    if m and int(m.group(2)) == rec:
        return m.group(1) + (m.group(3) or '')
    return component


def fls_rows(image, offset_sectors=0):
    """{inode: [(path, deleted, is_dir, attribute type)]} of fls -r -p, without reallocated
    names."""
    args = ['fls', '-r', '-p']
    if offset_sectors:
        args += ['-o', str(offset_sectors)]
    out = run(*args, image).stdout.decode('utf-8', 'replace')
    rows = {}
    for line in out.splitlines():
        head, _, path = line.partition('\t')
        if '(realloc)' in head:
            continue
        f = head.split()
        deleted = '*' in f
        addr = f[-1].rstrip(':')
        inode = int(addr.split('-')[0])
        attr_type = addr.split('-')[1] if '-' in addr else ''
        rows.setdefault(inode, []).append((path, deleted, f[0][-1] == 'd', attr_type))
    return rows


def main_paths(rows):
    """The paths of a record that are not alternate streams of another of its paths."""
    paths = [p for p, *_ in rows]
    return {p for p in paths if not any(q != p and p.startswith(q + ':') for q in paths)}


def fls_times(image, offset_sectors=0):
    """{inode: [(name, size, mtime)]} of the $DATA rows of fls -m."""
    args = ['fls', '-m', '/', '-r']
    if offset_sectors:
        args += ['-o', str(offset_sectors)]
    out = run(*args, image).stdout.decode('utf-8', 'replace')
    rows = {}
    for line in out.splitlines():
        f = line.split('|')
        if len(f) < 11 or '($FILE_NAME)' in f[1]:
            continue
        a = f[2].split('-')
        if len(a) < 2 or a[1] != '128':
            continue
        rows.setdefault(int(a[0]), []).append((f[1], int(f[6]), int(f[8])))
    return rows


def compare_listing(volume_lines, tsk_rows, tsk_times, what, deleted_dir='DELETED', orphans_dir='ORPHANS'):
    """Checks dm-inspect's entries of one volume against fls; returns {id: entry}."""
    entries = [l for l in volume_lines if 'path' in l]
    folders = [l['folder'] for l in volume_lines if 'folder' in l]
    ids = [e['id'] for e in entries]
    equal(len(ids), len(set(ids)), f'{what}: one entry per record')
    paths = [tuple(p.lower() for p in e['path']) for e in entries] + [tuple(p.lower() for p in f) for f in folders]
    equal(len(paths), len(set(paths)), f'{what}: paths unique (ignoring case)')

    listed = {}
    for e in entries:
        rec, path = e['id'], e['path']
        listed[rec] = e
        rows = tsk_rows.get(rec)
        if not rows:
            check(False, f'{what}: record {rec} {path} unknown to fls')
            continue
        deleted = all(d for _, d, _, _ in rows)
        if deleted:
            check(path[0] == deleted_dir, f'{what}: deleted record {rec} under {deleted_dir}: {path}')
            path = path[1:]
        base = [os.path.basename(p) for p in main_paths(rows)]
        if path[0] == orphans_dir and len(path) == 2:
            name = plain_name(path[1], rec)
            check(any(name == f'{rec}_{sanitized(b)}' for b in base), f'{what}: orphan {rec} {path} vs {base}')
        else:
            want = {tuple(sanitized(c) for c in p.split('/')) for p in main_paths(rows)}
            got = tuple(path[:-1]) + (plain_name(path[-1], rec),)
            check(got in want, f'{what}: record {rec}: {got} not in {want}')
        times = tsk_times.get(rec, [])
        if times:
            name, size, mtime = min(times, key=lambda t: len(t[0]))
            equal(e['size'], size, f'{what}: size of {rec} {path}')
            equal((e['mtime'] - FILETIME_UNIX) // 10**7, mtime, f'{what}: mtime of {rec} {path}')

    for rec, rows in tsk_rows.items():
        if rec <= 23 or any(p.startswith('$Extend') or p.startswith('$OrphanFiles') for p, *_ in rows):
            continue
        live_files = [r for r in rows if not r[1] and not r[2] and r[3] == '128']
        if live_files:
            check(rec in listed, f'{what}: live file {rec} {live_files[0][0]} not listed')
        live_dirs = [r for r in rows if not r[1] and r[2]]
        if live_dirs:
            want = {tuple(sanitized(c) for c in p.split('/')) for p, *_ in live_dirs}
            check(any(tuple(f) in want for f in folders), f'{what}: folder {want} not listed')
    return listed


def compare_bytes(image, volume, ids, what, offset_sectors=0):
    """Our bytes of each record (one dm-inspect dump of the volume) against icat's."""
    entries, error = dump_entries(image, volume, None)
    for rec in ids:
        args = ['icat'] + (['-o', str(offset_sectors)] if offset_sectors else []) + [image, str(rec)]
        theirs = subprocess.run(args, capture_output=True).stdout
        # One check per file: read whole by us, and the same bytes as icat's.
        if rec not in entries:
            check(False, f'{what}: cat {rec} failed: {error}')
            continue
        ours = entries[rec]
        check(ours == theirs, f'{what}: bytes of {rec} differ (ours {len(ours)}, icat {len(theirs)}, '
                              f'sha {hashlib.sha256(ours).hexdigest()[:12]} vs {hashlib.sha256(theirs).hexdigest()[:12]})')
