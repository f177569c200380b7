# timeout: 120
"""The disk helper through its socket, as the program talks to it: a whole loop disk with a
backing file is opened read-only and its descriptor passed back; everything else (a partition,
a loop device without a file, a regular file, a FIFO, /dev/zero, a link into /dev, a path with
".." or a NUL, an over-long request, garbage) is refused with an error answer, nothing is left
open in the helper, and the helper still answers afterwards, under its Landlock rules (or saying
that the kernel has none). The helper is linked with immediate binding and RELRO."""
import fcntl
import os
import shutil
import socket
import struct
import subprocess
import time
from common import *

need_root()
need_tools('losetup', 'sfdisk')
HELPER = os.path.join(BUILD, 'dunmarrow-disk-helper')
if not os.path.exists(HELPER):
    skip(f'no helper at {HELPER}')
w = workdir()

OPEN, HEALTH = 1, 2
HELLO, OPENED, HEALTH_ANSWER, ERROR = 0, 1, 2, 3


def request(kind, path, id, direct=False):
    p = path if isinstance(path, bytes) else path.encode()
    return bytes([kind, 1 if direct else 0]) + struct.pack('<IH', id, len(p)) + p


def answer(sock):
    """(kind, id, body bytes, descriptor or None) of the next answer."""
    msg, fds, _, _ = socket.recv_fds(sock, 65536, 4)
    for extra in fds[1:]:
        os.close(extra)
    kind, id = msg[0], struct.unpack_from('<I', msg, 1)[0]
    return kind, id, msg[5:], (fds[0] if fds else None)


def error_text(body):
    n = struct.unpack_from('<H', body, 5)[0]
    return body[7:7 + n].decode(errors='replace')


def open_in(pid):
    """The descriptors open in the helper, but its socket and standard streams."""
    return sorted(int(n) for n in os.listdir(f'/proc/{pid}/fd') if int(n) > 2)


def settled_fds(pid):
    """The helper's open descriptors once a request's thread has let go of what it sent."""
    for _ in range(100):
        fds = open_in(pid)
        if not fds:
            return fds
        time.sleep(0.01)
    return open_in(pid)


# Bound at the start with its tables read-only: no table a write could redirect a call through.
if shutil.which('readelf'):
    dynamic = run('readelf', '-dW', HELPER).stdout.decode()
    segments = run('readelf', '-lW', HELPER).stdout.decode()
    check('BIND_NOW' in dynamic and 'NOW' in dynamic.split('FLAGS_1')[-1].split('\n')[0],
          'the helper is linked with immediate binding')
    check('GNU_RELRO' in segments, 'the helper\'s relocation tables are made read-only')
else:
    skip_part('readelf is missing: the helper\'s linking is not looked at')


def has_landlock():
    import ctypes
    libc = ctypes.CDLL(None, use_errno=True)
    return libc.syscall(444, None, 0, 1) >= 1  # landlock_create_ruleset(NULL, 0, VERSION)


errors = open(os.path.join(w, 'helper-errors'), 'w+')
ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_SEQPACKET)
helper = subprocess.Popen([HELPER], stdin=theirs, stdout=subprocess.DEVNULL, stderr=errors, env={}, close_fds=True)
theirs.close()
ours.settimeout(20)
try:
    kind, id, body, fd = answer(ours)
    equal((kind, id, body), (HELLO, 0, struct.pack('<HB', 1, 1)), 'the hello: protocol 1, can open disks')

    disk_img = os.path.join(w, 'disk.img')
    with open(disk_img, 'wb') as f:
        f.truncate(8 << 20)
        f.seek(0)
        f.write(b'WHOLE DISK FIRST BYTES')
    parted_img = os.path.join(w, 'parted.img')
    with open(parted_img, 'wb') as f:
        f.truncate(8 << 20)
    run('sfdisk', '-q', parted_img, input=b'label: dos\n2048,4096,83\n')
    fifo = os.path.join(w, 'fifo')
    os.mkfifo(fifo)
    plain = os.path.join(w, 'plain.img')
    with open(plain, 'wb') as f:
        f.write(b'x' * 4096)

    with loop_device(disk_img) as disk, loop_device(parted_img, '-P') as parted:
        link = os.path.join(w, 'link-to-disk')
        os.symlink(disk, link)
        part = parted + 'p1'
        for _ in range(50):
            if os.path.exists(part):
                break
            time.sleep(0.1)
        # A loop device without a file: the next free one, left free.
        free = run('losetup', '-f').stdout.decode().strip()
        name = os.path.basename(disk)
        cases = [
            ('a partition', request(OPEN, part, 11), 'is not a whole disk'),
            ('a loop device without a file', request(OPEN, free, 12), 'is not a whole disk'),
            ('a regular file', request(OPEN, plain, 13), 'is not a disk node in /dev'),
            ('a FIFO', request(OPEN, fifo, 14), 'is not a disk node in /dev'),
            ('/dev/zero', request(OPEN, '/dev/zero', 15), 'is not a whole disk'),
            ('a link into /dev', request(OPEN, link, 16), 'is not a disk node in /dev'),
            ('a path with ..', request(OPEN, f'/dev/../dev/{name}', 17), 'is not a disk node in /dev'),
            ('a path with a NUL', request(OPEN, disk.encode() + b'\0x', 18), 'is not a disk node in /dev'),
            ('health of a partition', request(HEALTH, part, 19), 'is not a whole disk'),
            ('an over-long request', request(OPEN, '/dev/' + 'a' * 5000, 20), 'the request is too long'),
            ('garbage bytes', bytes(range(256)) * 3, 'unknown request 0'),
            ('an unknown request', bytes([7, 0]) + struct.pack('<IH', 21, 0), 'unknown request 7'),
            ('an empty message', b'', 'the request is too short'),
        ]
        for what, msg, why in cases:
            ours.send(msg)
            kind, _, body, fd = answer(ours)
            if fd is not None:
                os.close(fd)
            check(kind == ERROR and fd is None, f'{what}: refused without a descriptor (kind {kind})')
            if kind == ERROR:
                check(why in error_text(body), f'{what}: {error_text(body)!r} says {why!r}')
            equal(open_in(helper.pid), [], f'{what}: nothing left open in the helper')
            check(helper.poll() is None, f'{what}: the helper goes on')

        # The whole disk, opened read-only, plain and unbuffered.
        for direct in (False, True):
            ours.send(request(OPEN, disk, 30 + direct, direct=direct))
            kind, id, body, fd = answer(ours)
            equal((kind, id, fd is not None), (OPENED, 30 + direct, True), f'the whole loop disk opened (direct={direct})')
            if fd is None:
                continue
            flags = fcntl.fcntl(fd, fcntl.F_GETFL)
            equal(flags & os.O_ACCMODE, os.O_RDONLY, 'the descriptor is read-only')
            equal(bool(flags & os.O_DIRECT), direct, 'O_DIRECT exactly when asked')
            if not direct:
                equal(os.pread(fd, 22, 0), b'WHOLE DISK FIRST BYTES', 'the descriptor reads the disk')
            try:
                os.pwrite(fd, b'!', 0)
                check(False, 'a write through the descriptor fails')
            except OSError:
                pass
            os.close(fd)
            equal(settled_fds(helper.pid), [], 'the helper keeps no copy of what it passed')
        ours.send(request(HEALTH, disk, 40))
        kind, id, body, fd = answer(ours)
        # A loop disk's bus is "virtual": nothing is sent to it, the answer is "not-supported".
        equal((kind, id, body), (HEALTH_ANSWER, 40, bytes([0, 0])), 'health of the loop disk: not-supported')

        # Many requests at once are all answered, each with its own id.
        ids = list(range(100, 140))
        for i in ids:
            ours.send(request(OPEN, disk if i % 2 else plain, i))
        got = {}
        for _ in ids:
            kind, id, body, fd = answer(ours)
            if fd is not None:
                os.close(fd)
            got[id] = kind
        equal(got, {i: (OPENED if i % 2 else ERROR) for i in ids}, 'forty requests at once, each answered')
    equal(sorted(open_in(helper.pid)), [], 'nothing open at the end')
finally:
    ours.close()
    try:
        code = helper.wait(timeout=10)
        equal(code, 0, 'the helper ends when its socket closes')
    except subprocess.TimeoutExpired:
        helper.kill()
        check(False, 'the helper ends when its socket closes')
    errors.seek(0)
    said = errors.read()
    # Its opens limited by place where the kernel can; said on standard error where it cannot.
    no_landlock = 'dunmarrow-disk-helper: this kernel has no Landlock' in said
    equal(no_landlock, not has_landlock(), f'the helper says whether it runs without Landlock: {said!r}')
finish()
