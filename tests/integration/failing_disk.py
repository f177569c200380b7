# timeout: 60
"""The failing disk shared by the imaging and health tests, and its own check.

    from failing_disk import FailingDisk, Rule
    with FailingDisk(image_path, [Rule.eio(4096, 512), Rule.slow(0, 65536, 20)], loop=True) as disk:
        run(..., disk.path)          # a FUSE file, or a read-only loop device over it
        disk.reads()                 # [(offset, size, result)] of every read the disk served
        disk.unplug()                # the disk goes away now (size 0, reads fail)

The server is build/dm-failing-disk (tests/rig/failing_disk.c, built where libfuse3 is). It
serves the image read-only with direct_io, so a failure covers exactly the bytes asked for.
With loop=True the FUSE file is wrapped in `losetup -r --direct-io=on -b 512`, a real block
device with 512-byte sectors. Tests skip (exit 77) where FUSE, root or loop devices are
missing. Run as a script, this file checks the rig itself.
"""
import os
import shutil
import signal
import subprocess
import tempfile
import time

import common

RIG = os.path.join(common.BUILD, 'dm-failing-disk')


class Rule:
    @staticmethod
    def eio(start, length, ms=0):
        return f'{start} {length} eio {ms}'

    @staticmethod
    def flaky(start, length, failures):
        return f'{start} {length} flaky {failures}'

    @staticmethod
    def slow(start, length, ms):
        return f'{start} {length} slow {ms}'

    @staticmethod
    def lost_after(reads):
        return f'lost-after {reads}'


def need_rig(loop=False):
    """Skips the calling test where the failing disk cannot be had here."""
    if not os.path.exists(RIG):
        common.skip('dm-failing-disk was not built (libfuse3 missing)')
    if not os.path.exists('/dev/fuse') or shutil.which('fusermount3') is None:
        common.skip('FUSE is not available (/dev/fuse, fusermount3)')
    if loop and (os.geteuid() != 0 or shutil.which('losetup') is None):
        common.skip('loop devices need root and losetup')


class FailingDisk:
    def __init__(self, image, rules, loop=False):
        self.image = image
        self.rules = list(rules)
        self.loop = loop
        self.dir = None
        self.proc = None
        self.loop_dev = None
        self.path = None

    def __enter__(self):
        need_rig(self.loop)
        self.dir = tempfile.mkdtemp(prefix='dm-rig-')
        self.mnt = os.path.join(self.dir, 'mnt')
        os.mkdir(self.mnt)
        self.rules_path = os.path.join(self.dir, 'rules')
        self.log_path = os.path.join(self.dir, 'reads.log')
        with open(self.rules_path, 'w') as f:
            f.write('\n'.join(self.rules) + '\n')
        env = dict(os.environ, DM_RIG_LOG=self.log_path, ASAN_OPTIONS='detect_leaks=0')
        self.proc = subprocess.Popen([RIG, self.image, self.rules_path, self.mnt, '-f', '-s'],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
        for _ in range(200):
            if os.path.ismount(self.mnt):
                break
            if self.proc.poll() is not None:
                err = self.proc.stderr.read().decode(errors='replace').strip()
                self._cleanup()
                common.skip('the failing disk could not be mounted: ' + err)
            time.sleep(0.025)
        else:
            self._cleanup()
            common.skip('the failing disk did not come up')
        self.path = os.path.join(self.mnt, 'disk.img')
        if self.loop:
            r = common.run('losetup', '-r', '--direct-io=on', '-b', '512', '-f', '--show', self.path, check=False)
            if r.returncode != 0:
                self._cleanup()
                common.skip('no loop device: ' + r.stderr.decode().strip())
            self.loop_dev = r.stdout.decode().strip()
            self.path = self.loop_dev
        self.clear_log()
        return self

    def unplug(self):
        """The disk goes away at once: its reads fail with ENODEV and its size drops to 0. A loop
        device over it is told its new size, as the kernel sets a vanished disk's to 0."""
        self.proc.send_signal(signal.SIGUSR1)
        if self.loop_dev:
            # The signal is handled before the server answers the next request: the size asked
            # for here is already 0.
            common.run('losetup', '-c', self.loop_dev, check=False)

    def clear_log(self):
        """Forgets the reads so far (losetup and udev probe the new device)."""
        if self.loop_dev and shutil.which('udevadm'):
            common.run('udevadm', 'settle', check=False)
        open(self.log_path, 'w').close()

    def reads(self):
        out = []
        with open(self.log_path) as f:
            for line in f:
                p = line.split()
                if len(p) == 3:
                    out.append((int(p[0]), int(p[1]), int(p[2])))
        return out

    def _cleanup(self):
        if self.loop_dev:
            common.run('losetup', '-d', self.loop_dev, check=False)
            self.loop_dev = None
        if self.proc is not None:
            if os.path.ismount(self.mnt):
                for _ in range(50):
                    if common.run('fusermount3', '-u', self.mnt, check=False).returncode == 0:
                        break
                    time.sleep(0.1)
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
            self.proc = None
        if self.dir:
            shutil.rmtree(self.dir, ignore_errors=True)
            self.dir = None

    def __exit__(self, *exc):
        self._cleanup()
        return False


def reads_again(reads):
    """The reads that asked again for bytes an earlier read had already delivered."""
    done = []  # sorted, merged (start, end) of bytes read well
    again = []
    for off, size, result in reads:
        end = off + size
        if any(s < end and off < e for s, e in done):
            again.append((off, size, result))
        if result == size and size > 0:
            done.append((off, end))
            done.sort()
            merged = [done[0]]
            for s, e in done[1:]:
                if s <= merged[-1][1]:
                    merged[-1] = (merged[-1][0], max(e, merged[-1][1]))
                else:
                    merged.append((s, e))
            done = merged
    return again


def _pread(path, off, size):
    """One read; on a block device with O_DIRECT, so that the page cache does not widen it."""
    import mmap
    direct = path.startswith('/dev/')
    fd = os.open(path, os.O_RDONLY | (os.O_DIRECT if direct else 0))
    try:
        if not direct:
            return os.pread(fd, size, off)
        buf = mmap.mmap(-1, size)
        n = os.preadv(fd, [buf], off)
        return bytes(buf[:n])
    except OSError as e:
        return e.errno
    finally:
        os.close(fd)


def self_check():
    import errno
    import random
    w = common.workdir()
    img = os.path.join(w, 'src.img')
    data = random.Random(5).randbytes(1 << 20)
    with open(img, 'wb') as f:
        f.write(data)
    rules = [Rule.eio(4096, 512), Rule.flaky(65536, 512, 2), Rule.slow(131072, 512, 50), Rule.eio(200000, 1, 30)]
    with FailingDisk(img, rules) as d:
        common.equal(os.path.getsize(d.path), 1 << 20, 'size of the served file')
        common.equal(_pread(d.path, 0, 4096), data[:4096], 'bytes before a bad sector')
        common.equal(_pread(d.path, 4096, 512), errno.EIO, 'a bad sector')
        common.equal(_pread(d.path, 4608, 512), data[4608:5120], 'the sector after it')
        common.equal(_pread(d.path, 3584, 1024), errno.EIO, 'a read touching the bad sector')
        common.equal([_pread(d.path, 65536, 512) for _ in range(3)], [errno.EIO, errno.EIO, data[65536:66048]],
                     'a flaky sector fails twice, then reads')
        common.equal(_pread(d.path, 131072, 512), data[131072:131584], 'a slow sector reads')
        common.equal(_pread(d.path, 199680, 512), errno.EIO, 'a bad byte fails its sector')
        log = d.reads()
        common.equal(log[:4], [(0, 4096, 4096), (4096, 512, -errno.EIO), (4608, 512, 512), (3584, 1024, -errno.EIO)],
                     'the read log')
        common.equal(reads_again([(0, 10, 10), (10, 10, -5), (5, 10, 10), (10, 5, 5), (15, 5, 5)]),
                     [(5, 10, 10), (10, 5, 5)],
                     'reads_again finds a repeated good area')
    with FailingDisk(img, [Rule.lost_after(2)]) as d:
        common.equal(_pread(d.path, 0, 512), data[:512], 'a read before the disk goes')
        common.equal(_pread(d.path, 512, 512), data[512:1024], 'the last read it serves')
        common.equal(_pread(d.path, 1024, 512), errno.ENODEV, 'the disk is gone')
    with FailingDisk(img, []) as d:
        common.equal(_pread(d.path, 0, 512), data[:512], 'a read before the unplug')
        d.unplug()
        common.equal(_pread(d.path, 512, 512), errno.ENODEV, 'unplugged')
    if os.geteuid() == 0 and shutil.which('losetup'):
        with FailingDisk(img, [], loop=True) as d:
            common.equal(_pread(d.path, 0, 4096), data[:4096], 'loop: a read before the unplug')
            d.unplug()
            with open(f'/sys/block/{os.path.basename(d.path)}/size') as f:
                common.equal(f.read().strip(), '0', 'loop: unplugged, the device has no size')
        with FailingDisk(img, [Rule.eio(4096, 512)], loop=True) as d:
            common.check(d.path.startswith('/dev/loop'), 'a loop device')
            common.equal(_pread(d.path, 0, 4096), data[:4096], 'loop: good bytes')
            common.equal(_pread(d.path, 4096, 512), errno.EIO, 'loop: the bad sector')
            common.equal(_pread(d.path, 4608, 512), data[4608:5120], 'loop: the next sector')
    common.finish()


if __name__ == '__main__':
    self_check()
