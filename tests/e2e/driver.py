"""The real program (build/dunmarrow with the page from ui/) in its real window under Xvfb, driven
through WebKitWebDriver as a user drives it: clicks at the elements' places, the page's
development hooks for the test disks (`qz-disk`) and the pickers (`__qzPick`), and a picture
of every screen it passes through."""
import base64
import os
import re
import shutil
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'window'))
sys.path.insert(0, os.path.join(HERE, '..', 'integration'))
sys.path.insert(0, os.path.join(HERE, '..', 'fixtures'))
import window_test as wt  # noqa: E402  (the Xvfb, openbox and WebKitWebDriver helpers)
import common  # noqa: E402

wt.PROGRAM = os.environ.get('DM_PROGRAM', os.path.join(common.BUILD, 'dunmarrow'))
SHOTS = os.environ.get('DM_E2E_SHOTS', os.path.join(common.BUILD, 'e2e-screenshots'))
WIDTH, HEIGHT = 1280, 800


def need(cond, why):
    """A tool or right the journeys cannot go without: a skip here, a failure under CI, which
    has them all."""
    if cond:
        return
    if os.environ.get('CI'):
        print(f'FAIL: needed under CI: {why}')
        sys.exit(1)
    common.skip(why)


def need_everything(*tools):
    for tool in ('Xvfb', 'openbox', 'WebKitWebDriver', 'losetup') + tools:
        need(shutil.which(tool) is not None, f'{tool} is missing')
    need(os.path.exists(wt.PROGRAM), f'{wt.PROGRAM} is not built')
    need(os.geteuid() == 0, 'loop devices need root')


class App:
    """One start of the program on its own screen, with the page loaded; with `user` (uid, gid,
    environment) the program runs as that user, its work folder theirs."""

    def __init__(self, journey, user=None):
        self.journey = journey
        self.shot_number = 0
        self.work = tempfile.mkdtemp(prefix='dm-e2e-')
        if user is not None:
            os.chown(self.work, user[0], user[1])
        self.screen = wt.Screen(WIDTH, HEIGHT)
        try:
            self.window = wt.Window(self.screen, os.path.join(self.work, 'data'), self.work, user)
        except BaseException:
            self.screen.close()
            raise
        self.wait('the page', '!!document.querySelector(".disk-screen")', 60)
        # The checks read the English texts, whatever language the machine's locale gives.
        if self.js('return document.documentElement.lang;') != 'en':
            self.js('localStorage.setItem("lang", "en"); location.reload();')
            self.wait('the page in English', 'document.documentElement.lang === "en" && '
                      '!!document.querySelector(".disk-screen")', 60)
        self.window.run_async('const done = arguments[arguments.length - 1]; document.fonts.ready.then(() => done(true));')
        os.makedirs(SHOTS, exist_ok=True)
        for old in os.listdir(SHOTS):  # an earlier run's pictures of this journey
            if old.startswith(journey + '-'):
                os.remove(os.path.join(SHOTS, old))

    def close(self):
        try:
            self.window.stop()
        finally:
            self.screen.close()
            log = os.path.join(self.work, 'program.log')
            if common.failed and os.path.exists(log):
                print(open(log, errors='replace').read()[-4000:])
            shutil.rmtree(self.work, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    # The page.
    def js(self, script, *args):
        return self.window.run(script, *args)

    def wait(self, what, condition, timeout=30):
        """Waits until the JavaScript expression is true; a timeout is a failure of the journey,
        with a picture of where the page stood."""
        try:
            return wt.wait_for(what, lambda: self.window.probe(f'return ({condition}) || null;'), timeout)
        except RuntimeError:
            self.shot('timeout-' + re.sub(r'[^a-z0-9]+', '-', what.lower())[:40])
            raise RuntimeError(f'{self.journey}: timed out waiting for {what}: the screen says '
                               f'{self.text(".screen-content, .app")[:300]!r}')

    def present(self, css):
        return self.js('return !!document.querySelector(arguments[0]);', css)

    def text(self, css):
        return self.js('const e = document.querySelector(arguments[0]);'
                       'return e ? e.textContent.replace(/[\\u2066-\\u2069]/g, "") : "";', css)

    def click(self, css):
        """A click as the user makes it, at the element's place, brought into view first."""
        self.wait(f'{css} to be there and enabled',
                  f'(e => e && !e.disabled)(document.querySelector({css!r}))')
        self.window.click(css)

    def click_nth(self, css, n):
        """A click on the n-th (from 0) element that css matches."""
        self.window.click(css, n)

    def type_into(self, css, text):
        """Clears the field and types the text into it, key by key."""
        w = self.window
        element = w.reveal(css)
        w.call('POST', f'/session/{w.session}/element/{element}/clear', {})
        if text:
            w.call('POST', f'/session/{w.session}/element/{element}/value', {'text': text})

    def pick(self, path):
        """The answer the next picker gives."""
        self.js('window.__qzPick = arguments[0];', path)

    def add_disk(self, device):
        self.js('window.dispatchEvent(new CustomEvent("qz-disk", {detail: arguments[0]}));', device)
        self.wait('the test disk in the list', f'!!document.querySelector(\'.disk-card[data-path="{device}"]\')')

    def shot(self, name):
        """A picture of the page as the window shows it, once it has stopped changing."""
        self.shot_number += 1
        path = os.path.join(SHOTS, f'{self.journey}-{self.shot_number:02d}-{name}.png')
        w = self.window
        previous, end = None, time.monotonic() + 2
        while True:
            time.sleep(0.3)
            data = base64.b64decode(w.call('GET', f'/session/{w.session}/screenshot'))
            if data == previous or time.monotonic() > end:
                break
            previous = data
        with open(path, 'wb') as f:
            f.write(data)
        return path
