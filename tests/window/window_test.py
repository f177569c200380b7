# timeout: 300
"""The window under Xvfb: the self-test page through every road of the bridge, the window's
size and place, its actions, the picker, refused navigations, stored data across restarts,
the exit codes. Driven through WebKitWebDriver, which the program allows only when the test
asks for it. A screenshot is left in the build folder."""
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

SKIP = 77
BUILD = os.environ.get('DM_BUILD', os.path.join(os.path.dirname(__file__), '..', '..', 'build'))
PROGRAM = os.environ.get('DM_PROGRAM', os.path.join(BUILD, 'tests', 'dunmarrow-selftest'))
HERE = os.path.dirname(os.path.abspath(__file__))

passed = 0
failed = 0


def check(cond, what):
    global passed, failed
    if cond:
        passed += 1
    else:
        failed += 1
        print(f'FAIL: {what}', flush=True)


def skip(why):
    print(f'SKIP: {why}')
    sys.exit(SKIP)


def wait_for(what, probe, timeout=30.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = probe()
        if value:
            return value
        time.sleep(0.1)
    raise RuntimeError(f'timed out waiting for {what}')


class Screen:
    """An Xvfb screen of its own with a window manager, so that minimise and maximise mean
    what they mean on a desktop."""

    def __init__(self, width, height):
        read, write = os.pipe()
        # Neither server keeps the test's output: one left behind would hold ctest's pipe open,
        # and ctest waits for that, not for the test.
        self.xvfb = subprocess.Popen(['Xvfb', '-displayfd', str(write), '-screen', '0', f'{width}x{height}x24',
                                      '-nolisten', 'tcp'], pass_fds=(write,), stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        self.wm = None
        try:
            os.close(write)
            number = b''
            while not number.endswith(b'\n'):
                chunk = os.read(read, 16)
                if not chunk:
                    raise RuntimeError('Xvfb did not start')
                number += chunk
            os.close(read)
            self.display = ':' + number.decode().strip()
            self.env = dict(os.environ, DISPLAY=self.display, GDK_BACKEND='x11', NO_AT_BRIDGE='1', LC_ALL='C.UTF-8')
            self.env.pop('WAYLAND_DISPLAY', None)
            self.env.pop('GTK_CSD', None)

            def managed():
                # On a busy machine openbox may give up before it holds the screen: start it again.
                if self.wm is None or self.wm.poll() is not None:
                    self.wm = subprocess.Popen(['openbox', '--sm-disable'], env=self.env, stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL)
                return '_NET_SUPPORTING_WM_CHECK(WINDOW)' in self.x('xprop', '-root')
            wait_for('the window manager', managed, timeout=120)
        except BaseException:
            self.close()
            raise

    def x(self, *args):
        r = subprocess.run(args, env=self.env, capture_output=True, text=True)
        return r.stdout

    def window(self, name='Dunmarrow'):
        ids = self.x('xdotool', 'search', '--onlyvisible', '--name', f'^{name}$').split()
        return ids[0] if ids else None

    def geometry(self, wid):
        info = self.x('xwininfo', '-id', wid)
        get = lambda key: int(re.search(key + r':\s+(-?\d+)', info).group(1))
        return get('Absolute upper-left X'), get('Absolute upper-left Y'), get('Width'), get('Height')

    def screenshot(self, path):
        subprocess.run(['import', '-window', 'root', path], env=self.env, check=True)

    def close(self):
        for p in (self.wm, self.xvfb):
            if p is not None:
                p.terminate()
                p.wait()


def root_window_switch(user=None):
    """The switch that lets the window open as root: the tests run as root with no desktop user
    (CI), and the program refuses that start without it. A test that runs it as a user needs none."""
    return ['--allow-root-window'] if user is None and os.geteuid() == 0 else []


def after_root_warning(text):
    """Standard error less the warning line the switch writes first."""
    warning = 'warning: --allow-root-window: '
    return text.split('\n', 1)[1] if text.startswith(warning) and '\n' in text else text


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


class Window:
    """The program started by WebKitWebDriver; its exit code is written by a small wrapper.
    With `user` (uid, gid, environment) the driver, and so the program, runs as that user."""

    def __init__(self, screen, data_home, work, user=None):
        self.exit_file = os.path.join(work, 'exit-code')
        if os.path.exists(self.exit_file):
            os.remove(self.exit_file)
        wrapper = os.path.join(work, 'dunmarrow-wrapper')
        switch = ' '.join(root_window_switch(user))
        with open(wrapper, 'w') as f:
            f.write(f'#!/bin/sh\n"{os.path.abspath(PROGRAM)}" {switch}\necho $? > "{self.exit_file}"\n')
        os.chmod(wrapper, 0o755)
        self.port = free_port()
        env = dict(screen.env, DUNMARROW_ALLOW_AUTOMATION='1', XDG_DATA_HOME=data_home,
                   XDG_CACHE_HOME=os.path.join(work, 'cache'))
        who = {}
        if user is not None:
            uid, gid, user_env = user
            # None removes a variable: nothing of the root that runs the test reaches the user.
            for k, v in user_env.items():
                if v is None:
                    env.pop(k, None)
                else:
                    env[k] = v
            who = {'user': uid, 'group': gid, 'extra_groups': []}
        self.log = open(os.path.join(work, 'program.log'), 'a')
        self.driver = subprocess.Popen(['WebKitWebDriver', f'--port={self.port}'], env=env, stdout=self.log,
                                       stderr=subprocess.STDOUT, **who)
        wait_for('WebKitWebDriver', self._ready)
        caps = {'capabilities': {'alwaysMatch': {'webkitgtk:browserOptions': {'binary': wrapper, 'args': []}}}}
        self.session = self.call('POST', '/session', caps)['sessionId']
        self.call('POST', f'/session/{self.session}/timeouts', {'script': 60000, 'pageLoad': 3000})

    def _ready(self):
        try:
            with urllib.request.urlopen(f'http://127.0.0.1:{self.port}/status', timeout=2):
                return True
        except OSError:
            return False

    def call(self, method, path, body=None, expect_error=False):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(f'http://127.0.0.1:{self.port}{path}', data=data, method=method,
                                         headers={'Content-Type': 'application/json'})
        try:
            with urllib.request.urlopen(request, timeout=90) as f:
                value = json.loads(f.read())['value']
                if expect_error:
                    raise RuntimeError(f'{method} {path} succeeded: {value}')
                return value
        except urllib.error.HTTPError as e:
            value = json.loads(e.read())['value']
            if not expect_error:
                raise RuntimeError(f'{method} {path}: {value}')
            return value

    def run(self, script, *args):
        return self.call('POST', f'/session/{self.session}/execute/sync', {'script': script, 'args': list(args)})

    def probe(self, script, *args):
        """run() for a wait loop: while the page is still loading the driver gives up on the
        script after its page-load time (3 s, easily passed on a busy machine) and says
        'timeout'; that only means not yet."""
        try:
            return self.run(script, *args)
        except RuntimeError as e:
            if "'error': 'timeout'" in str(e):
                return None
            raise

    def run_async(self, script, *args):
        return self.call('POST', f'/session/{self.session}/execute/async', {'script': script, 'args': list(args)})

    def reveal(self, css, n=0):
        """Scrolls the n-th (from 0) element css matches into the middle of its scrolling pane.
        The page scrolls inside its own panes (the screen's body, the file list), which the
        driver does not scroll for a click: with many disks the links under the list sit below
        the fold. Returns the driver's id of the element."""
        self.run('document.querySelectorAll(arguments[0])[arguments[1]]'
                 '.scrollIntoView({block: "center", inline: "nearest"});', css, n)
        found = self.call('POST', f'/session/{self.session}/elements', {'using': 'css selector', 'value': css})
        return next(iter(found[n].values()))

    def click(self, css, n=0):
        """A click as the user makes it, at the place of the n-th element css matches, once it
        is in view. On a loaded machine the page may still be laying the element out; the
        driver then calls it not interactable, and the click is tried again for a few seconds."""
        deadline = time.monotonic() + 10
        while True:
            try:
                element = self.reveal(css, n)
                self.call('POST', f'/session/{self.session}/element/{element}/click', {})
                return
            except RuntimeError as e:
                if 'not interactable' not in str(e) or time.monotonic() > deadline:
                    raise
                time.sleep(0.2)

    def url(self):
        return self.call('GET', f'/session/{self.session}/url')

    def exit_code(self, timeout=30):
        text = wait_for('the program to end', lambda: os.path.exists(self.exit_file) and open(self.exit_file).read(),
                        timeout)
        return int(text)

    def stop(self):
        # Ending the session closes a window still open; the driver alone would leave it.
        if not os.path.exists(self.exit_file):
            try:
                self.call('DELETE', f'/session/{self.session}')
            except (OSError, RuntimeError):
                pass
        self.driver.terminate()
        self.driver.wait()
        self.log.close()


def selftest(screen, window, shots):
    results = window.run_async('arguments[0]; const done = arguments[arguments.length - 1];'
                               'window.__selftest.then(done);', None)
    for r in results:
        check(r['ok'], f'self-test: {r["name"]}: {r["detail"]}')
    check(len(results) >= 20, f'the self-test ran {len(results)} checks')
    title = window.run('return document.title;')
    check(title.endswith(', 0 failed'), f'self-test summary: {title}')
    time.sleep(0.5)
    screen.screenshot(shots)


def window_place(screen, width, height):
    wid = wait_for('the window', screen.window)
    x, y, w, h = screen.geometry(wid)
    want_w, want_h = min(1280, width), min(800, height)
    check((w, h) == (want_w, want_h), f'window size {w}x{h} on {width}x{height}, want {want_w}x{want_h}')
    check((x, y) == ((width - want_w) // 2, (height - want_h) // 2), f'window at {x},{y} on {width}x{height}')
    hints = screen.x('xprop', '-id', wid, '_MOTIF_WM_HINTS')
    # flags, functions, decorations: the decorations flag set and no decorations asked for.
    fields = [int(v, 16) for v in re.findall(r'0x[0-9a-f]+', hints)]
    check(len(fields) >= 3 and fields[0] & 2 and fields[2] == 0, f'undecorated: {hints.strip()}')
    check(screen.x('xprop', '-id', wid, 'WM_NAME').strip().endswith('"Dunmarrow"'), 'window title')
    return wid


def window_actions(screen, window, wid, width, height):
    window.run('window.__DUNMARROW_BRIDGE__.window.toggleMaximize();')
    wait_for('maximised', lambda: screen.geometry(wid)[2:] == (width, height), 10)
    window.run('window.__DUNMARROW_BRIDGE__.window.toggleMaximize();')
    wait_for('restored', lambda: screen.geometry(wid)[2:] == (1280, 800), 10)
    check(True, 'toggleMaximize maximises and restores')
    # The page's drag region: a drag on the title bar moves the window, a double click
    # maximises and restores it. Its window buttons are not part of the region.
    x, y, w, h = screen.geometry(wid)
    screen.x('xdotool', 'mousemove', '--sync', str(x + 700), str(y + 20), 'mousedown', '1')
    for step in range(1, 11):
        screen.x('xdotool', 'mousemove', '--sync', str(x + 700 + 10 * step), str(y + 20 + 5 * step))
        time.sleep(0.05)
    screen.x('xdotool', 'mouseup', '1')
    # The move starts at the first step of the pointer, so the window follows the rest.
    moved = lambda: (lambda nx, ny: 80 <= nx - x <= 100 and 40 <= ny - y <= 50)(*screen.geometry(wid)[:2])
    check(wait_for('the drag', moved, 5), f'dragging the title bar moves the window: {screen.geometry(wid)}')
    x, y, w, h = screen.geometry(wid)
    screen.x('xdotool', 'mousemove', '--sync', str(x + 700), str(y + 20), 'click', '--repeat', '2', '--delay', '80', '1')
    wait_for('maximised by a double click', lambda: screen.geometry(wid)[2:] == (width, height), 10)
    time.sleep(0.8)  # past the double-click time, or the next two clicks count as the third and fourth
    screen.x('xdotool', 'mousemove', '--sync', '700', '20', 'click', '--repeat', '2', '--delay', '80', '1')
    wait_for('restored by a double click', lambda: screen.geometry(wid)[2:] == (1280, 800), 10)
    check(True, 'a double click on the title bar maximises and restores')

    # The frameless window keeps its resize edges: the bottom right corner pulls both ways.
    x, y, w, h = screen.geometry(wid)
    screen.x('xdotool', 'mousemove', '--sync', str(x + w - 2), str(y + h - 2), 'mousedown', '1')
    for step in range(1, 11):
        screen.x('xdotool', 'mousemove', '--sync', str(x + w - 2 + 6 * step), str(y + h - 2 + 4 * step))
        time.sleep(0.05)
    screen.x('xdotool', 'mouseup', '1')
    grown = lambda: (lambda nw, nh: 48 <= nw - w <= 60 and 32 <= nh - h <= 40)(*screen.geometry(wid)[2:])
    check(wait_for('the resize', grown, 5), f'the corner resizes the window: {screen.geometry(wid)}')

    window.run('window.__DUNMARROW_BRIDGE__.window.minimize();')
    hidden = lambda: '_NET_WM_STATE_HIDDEN' in screen.x('xprop', '-id', wid, '_NET_WM_STATE')
    check(wait_for('minimised', hidden, 10), 'minimize hides the window')
    screen.x('xdotool', 'windowactivate', '--sync', wid)


def picker(screen, window):
    # The page waits on the real picker; the test answers it as a user would.
    start = ('window.__picked = undefined; window.__pickFolder("Pick a folder for the test")'
             '.then(p => { window.__picked = p; }, e => { window.__picked = "error: " + e; });')
    picked = lambda: window.run('return window.__picked === undefined ? false : [window.__picked];')

    window.run(start)
    dialog = wait_for('the folder picker', lambda: screen.window('Pick a folder for the test'))
    screen.x('xdotool', 'windowactivate', '--sync', dialog)
    screen.x('xdotool', 'key', '--clearmodifiers', 'Escape')
    check(wait_for('the cancelled pick', picked, 10) == [None], 'a cancelled picker gives null')

    # A file, through the filters the image picker uses; the name has a blank and capitals.
    folder = tempfile.mkdtemp(prefix='dm-picked-')
    image = os.path.join(folder, 'old disk.IMG')
    open(image, 'wb').close()
    window.run('window.__picked = undefined; window.__DUNMARROW_BRIDGE__.dialog.open({title: "Pick an image for the test",'
               ' filters: [{name: "Disk images", extensions: ["img", "dd", "raw", "bin", "ima", "001"]},'
               ' {name: "*", extensions: ["*"]}]}).then(p => { window.__picked = p; }, e => { window.__picked = "error: " + e; });')
    dialog = wait_for('the file picker', lambda: screen.window('Pick an image for the test'))
    screen.x('xdotool', 'windowactivate', '--sync', dialog)
    screen.x('xdotool', 'key', '--clearmodifiers', 'ctrl+l')
    time.sleep(0.3)
    screen.x('xdotool', 'type', '--delay', '20', image)
    time.sleep(0.5)
    screen.x('xdotool', 'key', '--clearmodifiers', 'Return')
    try:
        got = wait_for('the chosen file', picked, 10)
    except RuntimeError:
        screen.screenshot(os.path.join(BUILD, 'window-picker.png'))
        raise
    check(got == [image], f'the picker gives the chosen file: {got}')
    shutil.rmtree(folder)



def refused_navigation(window):
    start = window.url()
    # A browser-side load, as a file dropped on the window would start: the program refuses it.
    window.call('POST', f'/session/{window.session}/url', {'url': 'file:///etc/hostname'}, expect_error=True)
    check(window.url() == start, f'a load of file:// is refused: {window.url()}')
    check(window.run('return typeof window.__DUNMARROW_BRIDGE__;') == 'object', 'the page keeps its bridge')


def sandbox_refusal(screen, work):
    """Where bubblewrap cannot work, the window does not open: the web process would decode a
    disk's pictures outside its sandbox. bubblewrap is replaced in a mount namespace of the
    program's own, so nothing else on the machine sees it."""
    if os.geteuid() != 0 or shutil.which('unshare') is None:
        print('SKIP part: replacing bubblewrap for one program needs root and unshare')
        return
    env = dict(screen.env, DUNMARROW_ALLOW_AUTOMATION='1')  # no dialog to answer
    run = ['unshare', '-m', 'sh', '-c', 'mount --bind "$0" /usr/bin/bwrap && exec "$@"']
    for stand_in, says in (('/bin/false', 'bubblewrap cannot make the namespaces of the sandbox'),
                           ('/dev/null', '/usr/bin/bwrap is missing')):
        try:
            r = subprocess.run(run + [stand_in, PROGRAM] + root_window_switch(), env=env, capture_output=True, text=True,
                               timeout=60)
        except subprocess.TimeoutExpired:
            check(False, f'bubblewrap as {stand_in}: the window opened')
            continue
        check(r.returncode == 101, f'bubblewrap as {stand_in}: exit code {r.returncode}')
        text = after_root_warning(r.stderr)
        check(text.startswith('could not open the Dunmarrow window: the sandbox of the web process cannot start: ')
              and says in text, f'bubblewrap as {stand_in}: {r.stderr!r}')
    # WebKit's own switch, set on purpose, still opens the window, and the program says so.
    log = os.path.join(work, 'unsandboxed.log')
    with open(log, 'w') as out:
        p = subprocess.Popen(run + ['/bin/false', PROGRAM] + root_window_switch(),
                             env=dict(env, WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS='1'),
                             stdout=out, stderr=subprocess.STDOUT)
    try:
        check(wait_for('the window without its sandbox', screen.window, 60), 'the window opens with the switch set')
        text = open(log).read()
        check('warning: WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS is set: the web process runs without its sandbox'
              in text, f'and says so: {text[:300]!r}')
    finally:
        p.terminate()
        p.wait()


def main():
    for tool in ('Xvfb', 'openbox', 'WebKitWebDriver', 'xdotool', 'xwininfo', 'xprop', 'import'):
        if shutil.which(tool) is None:
            skip(f'{tool} is missing')
    if not os.path.exists(PROGRAM):
        skip(f'{PROGRAM} is not built')
    work = tempfile.mkdtemp(prefix='dm-window-')
    data_home = os.path.join(work, 'data')
    try:
        # Without a display the program says so and ends with 101.
        env = {k: v for k, v in os.environ.items() if k not in ('DISPLAY', 'WAYLAND_DISPLAY')}
        r = subprocess.run([PROGRAM] + root_window_switch(), env=env, capture_output=True, text=True, timeout=60)
        check(r.returncode == 101, f'exit code without a display: {r.returncode}')
        text = after_root_warning(r.stderr)
        check(text.startswith('could not open the Dunmarrow window: ') and 'as root' not in text, f'message: {r.stderr!r}')

        screen = Screen(1920, 1080)
        try:
            window = Window(screen, data_home, work)
            try:
                wid = window_place(screen, 1920, 1080)
                selftest(screen, window, os.path.join(BUILD, 'window-selftest.png'))
                refused_navigation(window)
                window_actions(screen, window, wid, 1920, 1080)
                picker(screen, window)
                window.run('localStorage.setItem("theme", "dark");')
                # Closing while a job runs ends the program at once, with 0.
                window.run('window.__DUNMARROW_BRIDGE__.invoke("check_health", {path: "/proc/self/exe"});'
                           'setTimeout(() => window.__DUNMARROW_BRIDGE__.window.close(), 300);')
                check(window.exit_code() == 0, 'closing the window exits with 0')
            finally:
                window.stop()

            # The page's local storage outlives the program.
            window = Window(screen, data_home, work)
            try:
                stored = window.run('return localStorage.getItem("theme");')
                check(stored == 'dark', f'local storage after a restart: {stored!r}')
                # Closed by the window manager this time, as its close key does.
                wid = wait_for('the window', screen.window)
                screen.x('xdotool', 'windowactivate', '--sync', wid)
                screen.x('xdotool', 'key', '--clearmodifiers', 'alt+F4')
                check(window.exit_code() == 0, 'closing the window from the window manager exits with 0')
            finally:
                window.stop()
            sandbox_refusal(screen, work)
        finally:
            screen.close()

        # A screen smaller than the window: the window is shrunk to it and centred.
        screen = Screen(1200, 700)
        try:
            window = Window(screen, data_home, work)
            try:
                window_place(screen, 1200, 700)
                window.run_async('const done = arguments[arguments.length - 1]; window.__selftest.then(done);')
                time.sleep(0.5)  # the results drawn, not only written
                screen.screenshot(os.path.join(BUILD, 'window-small-screen.png'))
            finally:
                window.stop()
        finally:
            screen.close()
    finally:
        log = os.path.join(work, 'program.log')
        if failed and os.path.exists(log):
            print(open(log, errors='replace').read()[-4000:])
        shutil.rmtree(work, ignore_errors=True)
    print(f'{passed} passed, {failed} failed')
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main()
