"""Shared helpers of the integration tests: paths, skipping, running tools, loop devices."""
import atexit
import contextlib
import gzip
import hashlib
import json
import os
import shutil
import select
import subprocess
import sys
import tempfile
import time

SKIP = 77
BUILD = os.environ.get('DM_BUILD', os.path.join(os.path.dirname(__file__), '..', '..', 'build'))
SOURCE = os.environ.get('DM_SOURCE', os.path.join(os.path.dirname(__file__), '..', '..'))
SHARED_FIXTURES = os.environ.get('DM_SHARED_FIXTURES', os.path.join(SOURCE, '..', 'shared', 'fixtures', 'real'))
DM_INSPECT = os.path.join(BUILD, 'dm-inspect')
DM_CMD = os.path.join(BUILD, 'dm-cmd')
ENV = dict(os.environ, LC_ALL='C.UTF-8', MTOOLS_SKIP_CHECK='1', SOURCE_DATE_EPOCH='1700000000')

passed = 0
failed = 0


def sha256(path):
    """The SHA-256 of a file or a device, read in 1 MiB pieces."""
    h = hashlib.sha256()
    with open(path, 'rb') as f:
        for piece in iter(lambda: f.read(1 << 20), b''):
            h.update(piece)
    return h.hexdigest()


def skip(why):
    print(f'SKIP: {why}')
    sys.exit(SKIP)


def need_shared_fixtures():
    """The shared fixtures folder (../shared/fixtures/real beside the checkout). Where it is
    missing the test is skipped, but under CI (the CI environment variable set), which always
    has it, a missing folder is a failure."""
    if os.path.isdir(SHARED_FIXTURES):
        return SHARED_FIXTURES
    if os.environ.get('CI'):
        print(f'FAIL: no shared fixtures at {SHARED_FIXTURES}')
        sys.exit(1)
    skip(f'no shared fixtures at {SHARED_FIXTURES}')


def has_shared_fixture(name):
    """Whether one shared fixture is there; a missing one is a failure under CI."""
    if os.path.exists(os.path.join(SHARED_FIXTURES, name)):
        return True
    if os.environ.get('CI'):
        check(False, f'shared fixture {name} missing')
    else:
        print(f'note: {name} is not there')
    return False


def skip_part(why):
    """A part of a test that this machine cannot run: a note here, a failure under CI, which
    has every tool, root, loop devices and FUSE."""
    if os.environ.get('CI'):
        check(False, f'part not run under CI: {why}')
    else:
        print(f'SKIP part: {why}')


def need_tools(*names):
    missing = [n for n in names if shutil.which(n) is None]
    if missing:
        skip('missing tools: ' + ' '.join(missing))


def need_root():
    if os.geteuid() != 0:
        skip('needs root')


def workdir():
    d = tempfile.mkdtemp(prefix='dm-it-')
    atexit.register(shutil.rmtree, d, True)
    return d


def run(*args, check=True, input=None, cwd=None):
    r = subprocess.run([str(a) for a in args], capture_output=True, env=ENV, input=input, cwd=cwd)
    if check and r.returncode != 0:
        raise RuntimeError(f'{args[0]} failed ({r.returncode}): {r.stderr.decode(errors="replace")}')
    return r


def inspect(*args, check=True):
    r = run(DM_INSPECT, *args, check=check)
    return [json.loads(l) for l in r.stdout.decode().splitlines() if l.strip()]


def check(cond, what):
    global passed, failed
    if cond:
        passed += 1
    else:
        failed += 1
        print(f'FAIL: {what}')


def equal(got, want, what):
    check(got == want, f'{what}: got {got!r}, want {want!r}')


def finish():
    print(f'{passed} passed, {failed} failed')
    sys.exit(1 if failed else 0)


def mmls(image, sector_size=None):
    """(start, len) in bytes of every allocated partition mmls lists."""
    args = ['mmls']
    if sector_size:
        args += ['-b', str(sector_size)]
    out = run(*args, image).stdout.decode()
    unit = sector_size or 512
    rows = []
    for line in out.splitlines():
        f = line.split()
        if len(f) >= 5 and f[0].rstrip(':').isdigit() and f[1] not in ('Meta', '-------'):
            rows.append((int(f[2]) * unit, int(f[4]) * unit))
    return rows


@contextlib.contextmanager
def loop_device(path, *options):
    """A loop device over path; skipped where loop devices cannot be had."""
    if os.geteuid() != 0 or shutil.which('losetup') is None:
        skip('loop devices need root and losetup')
    r = run('losetup', '-f', '--show', *options, path, check=False)
    if r.returncode != 0:
        skip('no loop device: ' + r.stderr.decode().strip())
    dev = r.stdout.decode().strip()
    try:
        yield dev
    finally:
        run('losetup', '-d', dev, check=False)


def dump_entries(img, volume, parent):
    """({id: bytes} of the entries read whole, the error of a failed run or ''), from one
    dm-inspect dump run."""
    d = tempfile.mkdtemp(dir=parent)
    r = run(DM_INSPECT, 'dump', img, volume, d, check=False)
    error = r.stderr.decode(errors='replace') if r.returncode != 0 else ''
    out = {}
    for n in os.listdir(d):
        # A run stops at the entry it could not read, whose file holds only what came before.
        if error and f'{os.path.join(d, n)}:' in error:
            continue
        with open(os.path.join(d, n), 'rb') as f:
            out[int(n)] = f.read()
    shutil.rmtree(d)
    return out, error


def dump(img, volume, parent):
    """{id: bytes} of every entry of the volume, read in one dm-inspect run."""
    out, error = dump_entries(img, volume, parent)
    if error:
        raise RuntimeError(f'{DM_INSPECT} dump failed: {error}')
    return out


def shared_fixture(name, parent):
    """The path of a shared fixture image, gunzipped into parent first when it is compressed."""
    src = os.path.join(SHARED_FIXTURES, name)
    if not name.endswith('.gz'):
        return src
    dst = os.path.join(parent, name[:-3])
    with gzip.open(src) as f, open(dst, 'wb') as out:
        shutil.copyfileobj(f, out)
    return dst


def patched_copy(src, dst, *patches):
    """A copy of src at dst with each (offset, bytes) written over it; gives dst."""
    shutil.copyfile(src, dst)
    with open(dst, 'r+b') as f:
        for offset, data in patches:
            f.seek(offset)
            f.write(data)
    return dst


def device_writes(dev):
    """Write requests, merges, sectors and ticks of a block device."""
    with open(f'/sys/block/{os.path.basename(dev)}/stat') as f:
        return f.read().split()[4:8]


def image_matches_outside(image, source, size, bad, what):
    """The image has the source's length and bytes everywhere but the bad (start, len) ranges."""
    with open(image, 'rb') as f:
        got = f.read()
    equal(len(got), size, f'{what}: image length')
    pos = 0
    for s, n in sorted(bad) + [(size, 0)]:
        if got[pos:s] != source[pos:s]:
            check(False, f'{what}: image bytes differ from the source in [{pos}, {s})')
            return
        pos = s + n
    check(True, f'{what}: image bytes')


def blocks_around(bad, size):
    """The (pos, size, status) blocks of a map whose bad (start, len) ranges are '-' and the
    rest '+', as a finished copy's mapfile lists them."""
    out, pos = [], 0
    for s, n in sorted(bad):
        if s > pos:
            out.append((pos, s - pos, '+'))
        out.append((s, n, '-'))
        pos = s + n
    if pos < size:
        out.append((pos, size - pos, '+'))
    merged = []  # touching bad ranges make one block
    for b in out:
        if merged and merged[-1][2] == b[2] and merged[-1][0] + merged[-1][1] == b[0]:
            merged[-1] = (merged[-1][0], merged[-1][1] + b[1], b[2])
        else:
            merged.append(b)
    return merged


def mapfile_blocks(mapfile, size):
    """The (pos, size, status) blocks of a mapfile as dm-inspect reads it."""
    return [tuple(b) for b in inspect('mapfile', mapfile, size)[0]['blocks']]


def mapfile_block_lines(mapfile):
    """The block lines of a mapfile as written, without comments and the status line."""
    with open(mapfile) as f:
        return [l.rstrip('\n') for l in f if not l.startswith('#')][1:]


def reads_inside(reads, ranges):
    """The (pos, len, ...) reads that touch any of the [start, end) ranges."""
    return [r for r in reads if any(s < r[0] + r[1] and r[0] < e for s, e in ranges)]


def call_line(cmd, args=None, id=None, asynchronous=False):
    """One dm-cmd input line."""
    c = {'cmd': cmd, 'args': {} if args is None else args}
    if id is not None:
        c['id'] = id
    if asynchronous:
        c['async'] = True
    return json.dumps(c)


def dm_cmd(*calls, prefix=()):
    """build/dm-cmd fed these calls (dicts or ready lines) at once: its output lines, parsed.
    `prefix` runs it inside another command (unshare, chroot)."""
    lines = [c if isinstance(c, str) else json.dumps(c) for c in calls]
    r = run(*prefix, DM_CMD, input=('\n'.join(lines) + '\n').encode())
    return [json.loads(l) for l in r.stdout.decode().splitlines() if l.strip()]


class DmCmd:
    """build/dm-cmd as a running process: calls go in one at a time, output lines are read as
    they come, each with the monotonic time it arrived.

        with DmCmd() as d:
            d.send('start_copy', {...}, id=1, asynchronous=True)
            d.until(lambda l: l.get('event') == 'copy')
            d.send('stop')
            d.until(lambda l: l.get('id') == 1)
    """

    def __init__(self):
        self.proc = subprocess.Popen([DM_CMD], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=ENV)
        self.lines = []  # (time, parsed line) of everything read so far
        self._buf = b''

    def __enter__(self):
        return self

    def send(self, cmd, args=None, id=None, asynchronous=False):
        self.proc.stdin.write((call_line(cmd, args, id, asynchronous) + '\n').encode())
        self.proc.stdin.flush()

    def _read_line(self, deadline):
        while b'\n' not in self._buf:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.proc.stdout], [], [], left)[0]:
                raise TimeoutError('dm-cmd said nothing in time')
            chunk = os.read(self.proc.stdout.fileno(), 65536)
            if not chunk:
                raise EOFError('dm-cmd ended')
            self._buf += chunk
        line, self._buf = self._buf.split(b'\n', 1)
        got = (time.monotonic(), json.loads(line))
        self.lines.append(got)
        return got

    def until(self, pred, timeout=120):
        """Reads lines up to and including the first for which pred is true; gives those lines."""
        deadline = time.monotonic() + timeout
        out = []
        while True:
            t, line = self._read_line(deadline)
            out.append(line)
            if pred(line):
                return out

    def close(self, timeout=120):
        """Ends the input; gives the lines still to come and dm-cmd's exit status."""
        self.proc.stdin.close()
        rest = []
        deadline = time.monotonic() + timeout
        try:
            while True:
                rest.append(self._read_line(deadline)[1])
        except EOFError:
            pass
        return rest, self.proc.wait(timeout=max(deadline - time.monotonic(), 1))

    def __exit__(self, *exc):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        return False
