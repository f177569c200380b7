# timeout: 120
"""The program started as root through sudo or pkexec by someone at the desktop (SUDO_UID,
PKEXEC_UID): the disk helper is started first and stays root, the program itself (the window)
runs as that user, with no capability and their groups; closing the program ends the helper.
(The environment the program then takes is the session-user unit test's.)"""
import os
import signal
import subprocess
import time
from common import *

need_root()
need_tools('Xvfb')
PROGRAM = os.path.join(BUILD, 'dunmarrow')
if not os.path.exists(PROGRAM):
    skip('the program is not built')
NOBODY = 65534


def status(pid):
    fields = {}
    with open(f'/proc/{pid}/status') as f:
        for line in f:
            key, _, value = line.partition(':')
            fields[key] = value.split()
    return fields


def children(pid):
    out = []
    for p in os.listdir('/proc'):
        if p.isdigit():
            try:
                if status(p)['PPid'] == [str(pid)]:
                    out.append(int(p))
            except (OSError, KeyError):
                pass
    return out


def wait_for(what, probe, timeout=20.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = probe()
        if value:
            return value
        time.sleep(0.1)
    check(False, f'timed out waiting for {what}')
    return None


read, write = os.pipe()
xvfb = subprocess.Popen(['Xvfb', '-displayfd', str(write), '-screen', '0', '1280x800x24', '-nolisten', 'tcp', '-noreset'],
                        pass_fds=(write,), stderr=subprocess.DEVNULL)
os.close(write)
display = os.read(read, 16).decode().strip()
os.close(read)
try:
    for variable in ('SUDO_UID', 'PKEXEC_UID'):
        env = {'PATH': '/usr/bin:/bin', 'DISPLAY': ':' + display, 'HOME': '/root', 'XDG_CONFIG_HOME': '/root/.config',
               variable: str(NOBODY), 'ASAN_OPTIONS': 'detect_leaks=0'}
        program = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            helper = wait_for(f'{variable}: the helper', lambda: next(
                (c for c in children(program.pid) if 'dunmarrow-disk' in open(f'/proc/{c}/comm').read()), None))
            # The window has started once the program has given up root.
            wait_for(f'{variable}: root given up', lambda: status(program.pid)['Uid'] == [str(NOBODY)] * 4)
            s = status(program.pid)
            equal(s['Uid'], [str(NOBODY)] * 4, f'{variable}: the program runs as the user')
            equal(s['Gid'], [str(NOBODY)] * 4, f'{variable}: with the user\'s group')
            equal(s['Groups'], [str(g) for g in sorted(os.getgrouplist('nobody', NOBODY))],
                  f'{variable}: and only the user\'s groups')
            equal(s['CapEff'], ['0000000000000000'], f'{variable}: without any capability')
            if helper:
                equal(status(helper)['Uid'], ['0'] * 4, f'{variable}: the disk helper stays root')
        finally:
            program.send_signal(signal.SIGTERM)
            try:
                program.wait(timeout=10)
            except subprocess.TimeoutExpired:
                program.kill()
                program.wait()
        if helper:
            wait_for(f'{variable}: the helper ends with the program', lambda: not os.path.exists(f'/proc/{helper}'))

finally:
    xvfb.terminate()
    xvfb.wait()
finish()
