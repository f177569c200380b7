"""The program as a person at the desktop runs it: the window, the page and every file it writes
as an unprivileged user (nobody, with a home of its own), and only the disk helper as root,
started through a stand-in for pkexec that the test makes as root. A healthy loop device is
checked, copied into the home, analysed and saved into the home; then every file made belongs
to the user, the program and each web process run as the user with no capabilities, and each
web process runs in namespaces of its own (WebKit's bubblewrap sandbox); the program is not
dumpable. Then a copy paused, the program closed and opened again: the same disk's stopped copy
is offered to continue on a volume without room for a whole new one, and ends equal to the disk."""
import atexit
import os
import pwd
import shutil
import subprocess
import sys
import tempfile

import common
import driver
from common import check, equal

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(common.__file__)), 'lib'))
from pkexec_stand_in import PKEXEC_C  # noqa: E402


HELPER_NAME = 'dunmarrow-disk-helper'


class DesktopUser:
    """nobody with a home and a runtime folder of its own, and the test's pkexec first on its
    PATH. They live in the build folder: it is on a disk volume (a temporary folder may be a
    tmpfs, which the page lists as no volume) where set-user-id programs run."""

    def __init__(self, program):
        entry = pwd.getpwnam('nobody')
        self.name, self.uid, self.gid = entry.pw_name, entry.pw_uid, entry.pw_gid
        base = tempfile.mkdtemp(prefix='dm-user-', dir=os.path.abspath(common.BUILD))
        atexit.register(shutil.rmtree, base, True)
        os.chmod(base, 0o755)
        self.home = os.path.join(base, 'home')
        runtime = os.path.join(base, 'runtime')
        for d in (self.home, runtime):
            os.mkdir(d, 0o700)
            os.chown(d, self.uid, self.gid)
        bin_dir = os.path.join(base, 'bin')
        os.mkdir(bin_dir, 0o755)
        self.helper = os.path.join(os.path.dirname(os.path.realpath(program)), HELPER_NAME)
        source = os.path.join(base, 'pkexec.c')
        with open(source, 'w') as f:
            f.write(PKEXEC_C)
        pkexec = os.path.join(bin_dir, 'pkexec')
        common.run('cc', '-O', '-o', pkexec, f'-DHELPER="{self.helper}"', source)
        os.chown(pkexec, 0, 0)
        os.chmod(pkexec, 0o4755)
        self.env = {
            'HOME': self.home, 'USER': self.name, 'LOGNAME': self.name, 'SHELL': '/bin/sh',
            'XDG_RUNTIME_DIR': runtime, 'PATH': bin_dir + ':/usr/local/bin:/usr/bin:/bin',
            # Nothing says the program was started for someone else, or reaches root's session.
            'SUDO_UID': None, 'SUDO_GID': None, 'SUDO_USER': None, 'SUDO_COMMAND': None, 'PKEXEC_UID': None,
            'DBUS_SESSION_BUS_ADDRESS': None, 'XAUTHORITY': None, 'XDG_CONFIG_HOME': None,
        }

    def window_user(self):
        return (self.uid, self.gid, self.env)


def status(pid):
    """/proc/PID/status as a dictionary of its lines."""
    with open(f'/proc/{pid}/status') as f:
        return dict(line.rstrip('\n').split(':\t', 1) for line in f if ':\t' in line)


def children():
    """Every process's parent, by pid."""
    out = {}
    for name in os.listdir('/proc'):
        if name.isdigit():
            try:
                with open(f'/proc/{name}/stat') as f:
                    text = f.read()
                out[int(name)] = int(text.rsplit(')', 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                pass
    return out


def descendants(pid):
    parents = children()
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        kids = [c for c, parent in parents.items() if parent == p]
        found += kids
        todo += kids
    return found


def exe(pid):
    try:
        return os.path.realpath(f'/proc/{pid}/exe')
    except OSError:
        return ''


def namespaces(pid):
    # WebKit keeps the IPC namespace (X11's shared memory); every other one is the sandbox's own.
    return {ns: os.readlink(f'/proc/{pid}/ns/{ns}') for ns in ('user', 'pid', 'net', 'mnt', 'uts')}


def check_processes(app, user, program):
    """The program and every web process as the user, without capabilities; the web processes
    in namespaces of their own; the disk helper as root."""
    below = descendants(app.window.driver.pid)
    main = [p for p in below if exe(p) == os.path.realpath(program)]
    equal(len(main), 1, f'one program below the driver: {main}')
    web = [p for p in below if status(p).get('Name') == 'WebKitWebProces']
    check(len(web) >= 1, f'web processes below the driver: {[(p, status(p).get("Name")) for p in below]}')
    want_ids = '\t'.join([str(user.uid)] * 4)
    for pid in main + web:
        s = status(pid)
        what = f'{s.get("Name")} ({pid})'
        equal(s.get('Uid'), want_ids, f'{what} runs as {user.name}')
        equal(s.get('Gid'), '\t'.join([str(user.gid)] * 4), f'{what} runs in {user.name}\'s group')
        equal(int(s.get('CapEff', '1'), 16), 0, f'{what} has no capabilities')
    for pid in main:
        # Not dumpable, though the user started it: no other program of theirs can attach to it
        # or take the helper's socket from it; its /proc files stay root's.
        owners = [os.stat(f'/proc/{pid}/{name}').st_uid for name in ('status', 'fd', 'environ')]
        equal(owners, [0, 0, 0], f'the program ({pid}) is not dumpable')
    if main:
        outside = namespaces(main[0])
        for pid in web:
            inside = namespaces(pid)
            same = [ns for ns in outside if inside[ns] == outside[ns]]
            equal(same, [], f'the web process {pid} shares no namespace with the program')
            chain = []
            p = pid
            parents = children()
            while p in parents and p != main[0]:
                p = parents[p]
                chain.append(os.path.basename(exe(p)))
            check('bwrap' in chain, f'the web process {pid} was started by bubblewrap: {chain}')
    helpers = [p for p in below if os.path.basename(exe(p)) == HELPER_NAME]
    check(len(helpers) == 1 and status(helpers[0]).get('Uid', '').split('\t')[1] == '0',
          f'the disk helper runs as root: {helpers}')


def owned_by(user, paths, what):
    wrong = [(p, os.lstat(p).st_uid) for p in paths if os.lstat(p).st_uid != user.uid]
    equal(wrong, [], f'{what} belong to {user.name}')


def tree(top):
    """top and every folder and file below it."""
    out = [top]
    for folder, dirs, names in os.walk(top):
        out += [os.path.join(folder, n) for n in dirs + names]
    return out


def volume_of(path):
    return subprocess.run(['findmnt', '-n', '-o', 'TARGET', '-T', path], capture_output=True,
                          text=True, check=True).stdout.strip()


def journey(j):
    """The healthy recovery as the user; `j` is the journeys module, whose screen steps it uses."""
    w = common.workdir()
    os.chmod(w, 0o755)  # the user reaches the locked volume's mount point, as any mount point
    program = driver.wt.PROGRAM
    user = DesktopUser(program)
    if not os.path.exists(user.helper):
        check(False, f'{user.helper} is not built')
        return
    src = os.path.join(w, 'multi.img')
    files = j.multi_volume.build(src, w)
    size = os.path.getsize(src)
    want = j.sha256(src)
    # A volume that root mounted and owns: the user may not write there, so the page offers it disabled.
    locked_img = os.path.join(w, 'locked.img')
    common.run('truncate', '-s', '16M', locked_img)
    common.run('mkfs.ext4', '-q', '-F', '-L', 'LOCKED', locked_img)
    locked = os.path.join(w, 'locked')
    os.mkdir(locked)
    home_volume = volume_of(user.home)
    with common.loop_device(src) as dev, common.loop_device(locked_img) as locked_dev, j.mounted(locked_dev, locked):
        with driver.App('5-as-user', user.window_user()) as app:
            j.choose_disk(app, dev)
            j.verdict(app, 'green')
            app.click('.screen-footer .btn-primary')
            app.wait('the destinations', f'!!document.querySelector(\'.dest[data-path="{locked}"]\')')
            row = f'.dest[data-path="{locked}"]'
            equal(app.js('return document.querySelector(arguments[0]).getAttribute("aria-disabled");', row), 'true',
                  'a volume the user may not write is disabled')
            check('The system does not allow writing here' in app.text(row), f'and says why: {app.text(row)!r}')
            # The volume of the home: its root is root's, so the image goes under the home.
            app.click(f'.dest[data-path="{home_volume}"]')
            app.wait('the image under the home', f'(document.querySelector(".route-path")?.textContent ?? "")'
                     f'.startsWith({(user.home + "/Dunmarrow/")!r})')
            image = app.text('.route-path')
            app.shot('dest')
            app.click('.screen-footer .btn-primary')
            j.copy_done(app)
            check_processes(app, user, program)
            j.analysis(app)
            j.select_everything(app, len(files))
            app.click('.footer-end .btn-primary')
            app.wait('the save destinations', f'!!document.querySelector(\'.dest[data-path="{home_volume}"]\')')
            app.click(f'.dest[data-path="{home_volume}"]')
            app.wait('the save under the home', f'(document.querySelector(".path-value")?.textContent ?? "")'
                     f'.startsWith({(user.home + "/Recovered by Dunmarrow/")!r})')
            dest = app.text('.path-value')
            app.shot('save-dest')
            saved, report = j.save_and_report(app, dest)
            report_path = app.js('return document.querySelector(".rp-item .link[title]")?.title ?? null;')
        equal(sorted(os.listdir(locked)), ['lost+found'], 'nothing was written on the locked volume')
    equal(j.sha256(image), want, 'the image equals the disk')
    j.same_contents(saved, [b for _, _, b in j.tsk_files(src)], 'every file saved as icat reads it')
    check(any(l.startswith(f'Files saved: {len(files)} ') for l in report), f'the report counts the files: {report}')
    made = tree(os.path.join(user.home, 'Dunmarrow')) + [image + '.map'] + tree(os.path.join(user.home, 'Recovered by Dunmarrow'))
    owned_by(user, [p for p in made if os.path.lexists(p)], 'the image, its mapfile, the saved files, the report and their folders')
    check(report_path is not None and report_path in made, f'the report is among them: {report_path}')


def resume_journey(j):
    """A copy paused as the user, the program closed and started again: the same disk, chosen
    again, finds its stopped copy on a volume that has room only for the rest (the disk's
    identity is read through the disk helper), says so, continues there, and the image ends
    equal to the disk."""
    w = common.workdir()
    os.chmod(w, 0o755)
    program = driver.wt.PROGRAM
    user = DesktopUser(program)
    if not os.path.exists(user.helper):
        check(False, f'{user.helper} is not built')
        return
    size = 32 * j.MIB
    src = os.path.join(w, 'card.img')
    source = j.random.Random(44).randbytes(size)
    with open(src, 'wb') as f:
        f.write(source)
    vol_img, vol = j.small_volume(w, 'copies', 48)
    # Slow enough to be paused part way.
    with j.FailingDisk(src, [j.Rule.slow(0, size, 15)], loop=True) as disk, \
            common.loop_device(vol_img) as vol_dev, j.mounted(vol_dev, vol):
        os.chown(vol, user.uid, user.gid)  # the user's own volume: the image goes under its root
        row = f'.dest[data-path="{vol}"]'
        with driver.App('5-as-user-pause', user.window_user()) as app:
            j.choose_disk(app, disk.path)
            j.verdict(app, 'green')
            app.click('.screen-footer .btn-primary')
            app.wait('the volume', f'!!document.querySelector({row!r})')
            app.click(row)
            app.wait('the image on the volume', f'(document.querySelector(".route-path")?.textContent ?? "")'
                     f'.startsWith({(vol + "/Dunmarrow/")!r})')
            image = app.text('.route-path')
            app.click('.screen-footer .btn-primary')
            app.wait('a quarter copied', 'parseFloat(document.querySelector(".copy-pct")?.textContent ?? "0") >= 25', 90)
            app.click('.screen-footer .footer-start .btn')  # Pause
            app.wait('the paused copy', 'document.querySelector("#screen-title")?.textContent === "Copy paused"', 60)
            equal(app.text('.step.current .step-note'), 'Paused', 'the rail says the copy is paused')
            app.shot('copy-paused')
        check(os.path.isfile(image) and os.path.isfile(image + '.map'), 'the image and its map stay after closing')
        # The volume now has room for the rest of the disk, never for a whole new copy.
        free = os.statvfs(vol).f_bavail * os.statvfs(vol).f_frsize
        with open(os.path.join(vol, 'filler'), 'wb') as f:
            f.write(bytes(max(0, free - (size - 6 * j.MIB))))
            os.fsync(f.fileno())
        left = os.statvfs(vol).f_bavail * os.statvfs(vol).f_frsize
        check(left < size, f'the volume has no room for a whole copy: {left} bytes free')
        with driver.App('5-as-user-resume', user.window_user()) as app:
            j.choose_disk(app, disk.path)
            j.verdict(app, 'green')
            app.click('.screen-footer .btn-primary')
            app.wait('the volume holding the stopped copy chosen',
                     f'document.querySelector({row!r})?.getAttribute("aria-checked") === "true"', 60)
            equal(app.js('return document.querySelector(arguments[0]).getAttribute("aria-disabled");', row), 'false',
                  'the volume with room for the rest can be chosen')
            check('continues the copy already here' in app.text(row), f'and says why: {app.text(row)!r}')
            equal(app.text('.route-path'), image, 'the copy goes on in the same image')
            equal(app.text('.screen-footer .btn-primary'), 'Continue the copy', 'the button continues the copy')
            app.shot('dest-continue')
            app.click('.screen-footer .btn-primary')
            j.copy_done(app, 180)
        # Read while the volume is still mounted.
        equal(j.sha256(image), j.hashlib.sha256(source).hexdigest(), 'the continued image equals the disk')
        equal(j.map_blocks(image, size), [(0, size, '+')], 'its map is whole')
        owned_by(user, [image, image + '.map'], 'the image and its map')
