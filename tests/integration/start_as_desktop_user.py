# timeout: 400
"""Who the program runs as, however it is started, and what its processes keep.

- As root with nobody else named (a root login, a SUDO_UID of 0) the window does not open: the
  program says how to start it instead, on standard error and in a dialog, and starts no web
  process; --allow-root-window opens it as root all the same.
- A SUDO_UID or PKEXEC_UID that names no usable account (not a number, no account, an account
  without a home of its own) is refused, with the switch too: nothing falls back to root.
- Started through sudo or pkexec by someone at the desktop: the disk helper is started first and
  stays root with only the capabilities its queries need, no-new-privileges and its system call
  filter; the program (the window) runs as that user, with no capability and their groups, and
  is not dumpable (its /proc files stay root's); the web process holds none of root's
  environment, and its mounts bind no cache folder but the program's own. Closing the program
  ends the helper.
- Started by the user, the window's process is not dumpable either.

The desktop user is an account made for the test, seen only inside a mount namespace of the
program's own (its /etc/passwd and /etc/group bound over the system's)."""
import os
import pwd
import grp
import shutil
import signal
import subprocess
import tempfile
import time
from common import *

need_root()
need_tools('Xvfb', 'unshare', 'mount', 'setpriv')
PROGRAM = os.path.join(BUILD, 'dunmarrow')
if not os.path.exists(PROGRAM):
    skip('the program is not built')
HELPER_COMM = 'dunmarrow-disk-'  # the kernel keeps 15 characters of a name
WEB_NAME = 'WebKitWebProces'
# CAP_SYS_RAWIO (17) for SG_IO's ATA pass-through, CAP_SYS_ADMIN (21) for NVMe admin commands.
HELPER_CAPS = (1 << 17) | (1 << 21)
ALL_CAPS = int(open('/proc/self/status').read().split('CapBnd:\t')[1].split()[0], 16)


def free_id(taken):
    for n in range(60100, 65000):
        if not taken(n):
            return n
    raise RuntimeError('no free id')


def no_user(n):
    try:
        pwd.getpwuid(n)
        return False
    except KeyError:
        return True


def no_group(n):
    try:
        grp.getgrgid(n)
        return False
    except KeyError:
        return True


# The desktop user: an account of the test's own with a home it owns, in the build folder (on a
# disk volume, as a home is).
base = tempfile.mkdtemp(prefix='dm-desk-', dir=os.path.abspath(BUILD))
os.chmod(base, 0o755)
UID = free_id(lambda n: not no_user(n))
GID = free_id(lambda n: not no_group(n))
NAME = 'dmdesk'
HOME = os.path.join(base, 'home')
os.mkdir(HOME, 0o700)
os.chown(HOME, UID, GID)
PASSWD = os.path.join(base, 'passwd')
GROUP = os.path.join(base, 'group')
with open('/etc/passwd') as src, open(PASSWD, 'w') as dst:
    dst.write(src.read() + f'{NAME}:x:{UID}:{GID}:Desktop user:{HOME}:/bin/sh\n')
with open('/etc/group') as src, open(GROUP, 'w') as dst:
    dst.write(src.read() + f'{NAME}:x:{GID}:\n')
os.chmod(PASSWD, 0o644)
os.chmod(GROUP, 0o644)
UNKNOWN = free_id(lambda n: not no_user(n) or n == UID)
ROOT_HOME = os.path.join(base, 'root-home')  # root's home for the runs as root: nothing lands in /root
os.mkdir(ROOT_HOME, 0o700)
IN_NAMESPACE = ['unshare', '--mount', '--propagation', 'private', 'sh', '-c',
                'mount --bind "$1" /etc/passwd && mount --bind "$2" /etc/group && shift 2 && exec "$@"',
                'sh', PASSWD, GROUP]


def status(pid):
    fields = {}
    with open(f'/proc/{pid}/status') as f:
        for line in f:
            key, _, value = line.partition(':')
            fields[key] = value.split()
    return fields


def parents():
    out = {}
    for p in os.listdir('/proc'):
        if p.isdigit():
            try:
                with open(f'/proc/{p}/stat') as f:
                    out[int(p)] = int(f.read().rsplit(')', 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                pass
    return out


def descendants(pid):
    tree = parents()
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        kids = [c for c, parent in tree.items() if parent == p]
        found += kids
        todo += kids
    return found


def named(pid, name):
    try:
        return status(pid)['Name'] == [name]
    except (OSError, KeyError):
        return False


def wait_for(what, probe, timeout=60.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = probe()
        if value:
            return value
        time.sleep(0.1)
    check(False, f'timed out waiting for {what}')
    return None


def environ(pid):
    with open(f'/proc/{pid}/environ', 'rb') as f:
        return dict(e.decode(errors='replace').partition('=')[::2] for e in f.read().split(b'\0') if e)


def proc_owners(pid):
    """The owners of a process's /proc files: root's for a process that is not dumpable, though
    it runs as the user (the folder /proc/PID itself keeps the user's)."""
    return [os.stat(f'/proc/{pid}/{name}').st_uid for name in ('status', 'fd', 'environ')]


def mount_points(pid):
    with open(f'/proc/{pid}/mountinfo') as f:
        return [line.split()[4] for line in f]


class Run:
    """One start of the program, its errors in a file (WebKit writes plenty)."""

    def __init__(self, label, env, args=(), as_user=False):
        self.label = label
        self.errors = tempfile.TemporaryFile()
        command = IN_NAMESPACE + ([] if not as_user else
                                  ['setpriv', f'--reuid={UID}', f'--regid={GID}', '--clear-groups', '--'])
        self.process = subprocess.Popen(command + [PROGRAM, *args], env=env, stdout=subprocess.DEVNULL,
                                        stderr=self.errors)

    @property
    def pid(self):
        return self.process.pid

    def stderr(self):
        self.errors.seek(0)
        return self.errors.read().decode(errors='replace')

    def ended(self, timeout=60):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def helper(self):
        return next((c for c in descendants(self.pid) if named(c, HELPER_COMM)), None)

    def web_process(self):
        return next((c for c in descendants(self.pid) if named(c, WEB_NAME)), None)

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            if self.ended(10) is None:
                self.process.kill()
                self.process.wait()
        self.errors.close()


def check_helper(label, helper):
    s = status(helper)
    equal(s['Uid'], ['0'] * 4, f'{label}: the disk helper stays root')
    check(int(s['CapEff'][0], 16) != ALL_CAPS, f'{label}: the helper does not keep every capability')
    for field in ('CapEff', 'CapPrm', 'CapBnd'):
        equal(int(s[field][0], 16), HELPER_CAPS, f'{label}: the helper\'s {field} is CAP_SYS_RAWIO and CAP_SYS_ADMIN')
    equal(int(s['CapInh'][0], 16), 0, f'{label}: nothing inheritable')
    equal(s['NoNewPrivs'], ['1'], f'{label}: the helper has no-new-privileges')
    equal(s['Seccomp'], ['2'], f'{label}: the helper runs under its system call filter')


def check_web_process(label, web, home, root_env):
    env = environ(web)
    leaked = sorted(k for k in env if k in root_env and k not in ('DISPLAY', 'PATH') and env[k] == root_env[k])
    equal(leaked, [], f'{label}: none of root\'s variables reach the web process')
    into_root = sorted(f'{k}={v}' for k, v in env.items() if '/root' in v)
    equal(into_root, [], f'{label}: no variable of the web process points into /root')
    equal(env.get('HOME'), home, f'{label}: the web process has the user\'s home')
    own_cache = os.path.join(home, '.cache', 'dunmarrow')
    equal(env.get('XDG_CACHE_HOME'), own_cache, f'{label}: the web process\'s cache folder is the program\'s own')
    mounts = mount_points(web)
    cache = os.path.join(home, '.cache')
    wrong = [m for m in mounts if m in (cache, '/root/.cache', '/root') or
             (m.startswith(cache + '/') and not (m + '/').startswith(own_cache + '/'))]
    equal(wrong, [], f'{label}: the web process binds no cache folder but the program\'s own (mounts {mounts})')


def display_env(display, **extra):
    env = {'PATH': '/usr/sbin:/usr/bin:/sbin:/bin', 'DISPLAY': ':' + display, 'HOME': ROOT_HOME,
           'ASAN_OPTIONS': 'detect_leaks=0', 'NO_AT_BRIDGE': '1'}
    env.update(extra)
    return env


read, write = os.pipe()
xvfb = subprocess.Popen(['Xvfb', '-displayfd', str(write), '-screen', '0', '1280x800x24', '-nolisten', 'tcp', '-noreset'],
                        pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
os.close(write)
display = os.read(read, 16).decode().strip()
os.close(read)
try:
    # Refused before anything of the window exists. DUNMARROW_ALLOW_AUTOMATION leaves the dialog
    # out (nobody would close it); the line on standard error is the same.
    ROOT_ALONE = 'could not open the Dunmarrow window: it does not run its window as root'
    UNKNOWN_USER = 'could not open the Dunmarrow window: it was started as root for someone it cannot run as: '
    cases = [
        ('a root login', {}, (), [ROOT_ALONE, '--allow-root-window', 'Start Dunmarrow as your own user']),
        ('root through sudo (SUDO_UID=0)', {'SUDO_UID': '0'}, (), [ROOT_ALONE]),
        ('root through pkexec (PKEXEC_UID=0)', {'PKEXEC_UID': '0'}, (), [ROOT_ALONE]),
        ('a SUDO_UID with letters', {'SUDO_UID': '1001x'}, (),
         [UNKNOWN_USER, 'SUDO_UID is not the uid of a user: "1001x"', 'Start Dunmarrow as your own user']),
        ('a SUDO_UID of no account', {'SUDO_UID': str(UNKNOWN)}, (), [UNKNOWN_USER, f'no account has the uid {UNKNOWN}']),
        ('a PKEXEC_UID of an account without a home', {'PKEXEC_UID': '65534'}, (),
         [UNKNOWN_USER, 'has no home folder of its own (/nonexistent)']),
        ('a SUDO_UID with letters and the switch', {'SUDO_UID': '1001x'}, ('--allow-root-window',), [UNKNOWN_USER]),
    ]
    for label, extra, args, says in cases:
        run = Run(label, display_env(display, DUNMARROW_ALLOW_AUTOMATION='1', **extra), args)
        try:
            code = run.ended()
            equal(code, 101, f'{label}: the window does not open')
            text = run.stderr()
            for part in says:
                check(part in text, f'{label}: says {part!r}: {text[-600:]!r}')
        finally:
            run.stop()

    # Without automation the same refusal shows a dialog of plain GTK, and no web process starts.
    if shutil.which('xdotool'):
        def dialog_shown():
            return subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', '^Dunmarrow$'],
                                  env={'DISPLAY': ':' + display}, capture_output=True, text=True).stdout.split()

        run = Run('the dialog', display_env(display))
        try:
            # On a machine kept busy GTK has now and then failed to open this test's display (the
            # program says so on standard error): that start is tried again.
            end = time.monotonic() + 60
            while not dialog_shown() and time.monotonic() < end:
                if run.process.poll() is not None and 'no display' in run.stderr():
                    run.stop()
                    run = Run('the dialog', display_env(display))
                time.sleep(0.2)
            found = wait_for('the dialog', dialog_shown, 1)
            check(bool(found), 'a root login: a dialog says how to start the program')
            said = wait_for('the reason on standard error', lambda: ROOT_ALONE in run.stderr(), 10)
            check(said, f'a root login: the dialog\'s reason is on standard error too: {run.stderr()[-300:]!r}')
            equal([p for p in descendants(run.pid) if named(p, WEB_NAME)], [], 'a root login: no web process')
            check(run.process.poll() is None,
                  f'the dialog waits to be closed (ended with {run.process.poll()}: {run.stderr()[-600:]!r})')
        finally:
            run.stop()
    else:
        skip_part('xdotool is missing: the dialog is not looked for')

    # Root's environment as sudo or pkexec may leave it: none of it may reach the user's processes,
    # and paths into /root must not break the start.
    root_env = display_env(display, XDG_CONFIG_HOME='/root/.config', XDG_CACHE_HOME='/root/.cache',
                           GNUPGHOME='/root/.gnupg', SSH_AUTH_SOCK='/tmp/ssh-dm-test/agent.1', SUDO_USER=NAME,
                           SUDO_GID=str(GID), SUDO_COMMAND=PROGRAM, LD_LIBRARY_PATH='/root/lib',
                           XDG_DATA_DIRS='/root/.local/share:/usr/share', MAIL='/var/mail/root')
    # The change of user leaves a process as dumpable as fs.suid_dumpable says: the pkexec start
    # runs on a machine where that is 1, as some distributions set it, and the setting is put back.
    knob = '/proc/sys/fs/suid_dumpable'
    machine_dumpable = open(knob).read().strip()
    for variable, dumpable in (('SUDO_UID', machine_dumpable), ('PKEXEC_UID', '1')):
        label = f'{variable}={NAME}, fs.suid_dumpable={dumpable}'
        with open(knob, 'w') as f:
            f.write(dumpable)
        run = Run(label, dict(root_env, **{variable: str(UID)}))
        try:
            helper = wait_for(f'{label}: the helper', run.helper)
            # The window has started once the program has given up root.
            wait_for(f'{label}: root given up', lambda: status(run.pid)['Uid'] == [str(UID)] * 4)
            s = status(run.pid)
            equal(s['Uid'], [str(UID)] * 4, f'{label}: the program runs as the user')
            equal(s['Gid'], [str(GID)] * 4, f'{label}: with the user\'s group')
            equal(s['Groups'], [str(GID)], f'{label}: and only the user\'s groups')
            equal(s['CapEff'], ['0000000000000000'], f'{label}: without any capability')
            equal(proc_owners(run.pid), [0, 0, 0], f'{label}: not dumpable: its /proc files stay root\'s')
            if helper:
                check_helper(label, helper)
            web = wait_for(f'{label}: the web process', run.web_process)
            if web:
                check_web_process(label, web, HOME, root_env)
        finally:
            run.stop()
            with open(knob, 'w') as f:
                f.write(machine_dumpable)
        if helper:
            wait_for(f'{label}: the helper ends with the program', lambda: not os.path.exists(f'/proc/{helper}'))
    check(os.path.isdir(os.path.join(HOME, '.cache', 'dunmarrow')), 'the user\'s cache folder of the program was made')
    equal(os.stat(os.path.join(HOME, '.cache', 'dunmarrow')).st_mode & 0o777, 0o700, 'for the user alone')

    # The switch: the window as root all the same, the helper confined as ever.
    label = '--allow-root-window'
    run = Run(label, display_env(display), ('--allow-root-window',))
    try:
        helper = wait_for(f'{label}: the helper', run.helper)
        web = wait_for(f'{label}: the web process', run.web_process)
        check('warning: --allow-root-window: the window and its web process run as root' in run.stderr(),
              f'{label}: says so: {run.stderr()[-300:]!r}')
        if helper:
            check_helper(label, helper)
        if web:
            mounts = mount_points(web)
            wrong = [m for m in mounts if m in ('/root/.cache', os.path.join(ROOT_HOME, '.cache'))]
            equal(wrong, [], f'{label}: the web process binds no cache folder but the program\'s own')
    finally:
        run.stop()

    # Started by the user: the helper comes through pkexec (none here, so disks stay unread), and the
    # window's process is not dumpable all the same.
    label = 'started by the user'
    run = Run(label, {'PATH': '/usr/bin:/bin', 'DISPLAY': ':' + display, 'HOME': HOME, 'USER': NAME,
                      'ASAN_OPTIONS': 'detect_leaks=0', 'NO_AT_BRIDGE': '1'}, as_user=True)
    try:
        web = wait_for(f'{label}: the web process', run.web_process)
        s = status(run.pid)
        equal(s['Uid'], [str(UID)] * 4, f'{label}: the program runs as the user')
        equal(proc_owners(run.pid), [0, 0, 0], f'{label}: not dumpable: its /proc files are root\'s')
        if web:
            check_web_process(label, web, HOME, {})
    finally:
        run.stop()
finally:
    xvfb.terminate()
    xvfb.wait()
    shutil.rmtree(base, ignore_errors=True)
finish()
