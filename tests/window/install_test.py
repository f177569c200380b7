"""`cmake --install` lays out the program to run as the user: the program under libexec, the
launcher on the PATH starting it as whoever runs the launcher, a polkit action for the disk
helper beside the program and for nothing else, the desktop entry starting the launcher, and the
icon."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

BUILD = os.environ.get('DM_BUILD', os.path.join(os.path.dirname(__file__), '..', '..', 'build'))

passed = 0
failed = 0


def check(cond, what):
    global passed, failed
    if cond:
        passed += 1
    else:
        failed += 1
        print(f'FAIL: {what}', flush=True)


def main():
    if not os.path.exists(os.path.join(BUILD, 'dunmarrow')):
        print('SKIP: the program is not built')
        sys.exit(77)
    dest = tempfile.mkdtemp(prefix='dm-install-')
    try:
        # The installed files name each other by the prefix chosen when the build was configured.
        cache = open(os.path.join(BUILD, 'CMakeCache.txt')).read()
        prefix = re.search(r'^CMAKE_INSTALL_PREFIX:PATH=(.*)$', cache, re.M).group(1)
        r = subprocess.run(['cmake', '--install', BUILD], env=dict(os.environ, DESTDIR=dest),
                           capture_output=True, text=True)
        check(r.returncode == 0, f'cmake --install: {r.stderr}')
        root = lambda p: dest + p
        program = prefix + '/libexec/dunmarrow/dunmarrow'
        check(os.access(root(program), os.X_OK), 'the program is installed under libexec')
        check(os.access(root(prefix + '/libexec/dunmarrow/dunmarrow-disk-helper'), os.X_OK),
              'the disk helper is installed beside the program, where the program starts it from')
        launcher = prefix + '/bin/dunmarrow'
        check(os.access(root(launcher), os.X_OK), 'the launcher is on the PATH')
        text = open(root(launcher)).read() if os.path.exists(root(launcher)) else ''
        check(f'exec "{program}"' in text, 'the launcher starts the program')
        code = [l for l in text.splitlines() if not l.lstrip().startswith('#')]
        check(not any(w in l for l in code for w in ('pkexec', 'sudo', 'su ')),
              f'the launcher starts the program as the user, never as root: {code}')
        r = subprocess.run(['sh', '-n', root(launcher)], capture_output=True, text=True)
        check(r.returncode == 0, f'the launcher is a valid shell script: {r.stderr}')

        policy = root('/usr/share/polkit-1/actions/com.orvanta.Dunmarrow.policy')
        check(os.path.exists(policy), 'the polkit action is where polkit reads actions')
        actions = ET.parse(policy).getroot().findall('action')
        check(len(actions) == 1, f'one action: {[a.get("id") for a in actions]}')
        action = actions[0]
        notes = {a.get('key'): a.text for a in action.findall('annotate')}
        helper = prefix + '/libexec/dunmarrow/dunmarrow-disk-helper'
        check(notes.get('org.freedesktop.policykit.exec.path') == helper, f'the action names the disk helper alone: {notes}')
        check('org.freedesktop.policykit.exec.allow_gui' not in notes, 'the helper gets no display')
        check(action.find('defaults/allow_active').text == 'auth_admin_keep', 'the action asks for a password, once a while')
        check(all(action.find('defaults/' + k).text.startswith('auth_admin') for k in ('allow_any', 'allow_inactive')),
              'every other session asks each time')

        entry = root(prefix + '/share/applications/com.orvanta.Dunmarrow.desktop')
        desktop = open(entry).read()
        check(re.search(r'^Exec=' + re.escape(launcher) + r'$', desktop, re.M), 'the desktop entry starts the launcher')
        check(re.search(r'^Icon=dunmarrow$', desktop, re.M), 'the desktop entry names the icon')
        if shutil.which('desktop-file-validate'):
            r = subprocess.run(['desktop-file-validate', entry], capture_output=True, text=True)
            check(r.returncode == 0, f'desktop-file-validate: {r.stdout}{r.stderr}')
        check(os.path.exists(root(prefix + '/share/icons/hicolor/scalable/apps/dunmarrow.svg')), 'the icon is installed')
    finally:
        shutil.rmtree(dest, ignore_errors=True)
    print(f'{passed} passed, {failed} failed')
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main()
