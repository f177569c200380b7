# timeout: 300
"""The real page in the real window under Xvfb: build/dunmarrow with the page from ui/ stored in
it. The page finds its bridge, draws its frame with its own fonts and without scroll bars, lists
the disks the real `disks` command gives (a loop device attached while it runs appears after
the page's refresh; the page's `qz-disk` hook adds a test disk), shows the version `about`
gives and its no-root notice exactly when `about` says raw disks cannot be read, follows the language select and the theme button, and writes nothing to the console
(no script error, nothing refused by the content security policy). Screenshots:
window-page.png (1280x800) and window-page-small.png (a 1024x600 screen) in the build folder."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_test as wt  # noqa: E402  (the Xvfb, openbox and WebKitWebDriver helpers)
from window_test import Screen, Window, check, skip, wait_for  # noqa: E402

wt.PROGRAM = os.environ.get('DM_PROGRAM', os.path.join(wt.BUILD, 'dunmarrow'))


def click(window, css):
    """A click on the first element css matches, brought into view first."""
    wait_for(f'{css} on the page', lambda: window.run('return !!document.querySelector(arguments[0]);', css), 10)
    window.click(css)


# The disk screen's list and refresh button, as the page draws them: disk cards that carry their
# path, or radio choices whose value is it.
DISK_PATHS = '''
    const cards = document.querySelectorAll(".disk-card[data-path]");
    if (cards.length) return [...cards].map((c) => c.dataset.path);
    return [...document.querySelectorAll(".choice input")].map((i) => i.value);'''
REFRESH = '.list-head .btn, .disk-help button.link'


def page_ready(window):
    wait_for('the page', lambda: window.probe(
        'return !!document.querySelector(".app") && !document.querySelector(".searching, .choice.skeleton")'
        ' && !!document.querySelector(".disk-card, .choice, .erro-box");'), 30)
    window.run_async('const done = arguments[arguments.length - 1]; document.fonts.ready.then(() => done(true));')


def frame(window, label, width, height):
    m = window.run('''
        const r = (s) => { const e = document.querySelector(s); if (!e) return null;
                           const b = e.getBoundingClientRect(); return [b.left, b.top, b.width, b.height]; };
        const fam = (s) => { const e = document.querySelector(s); return e ? getComputedStyle(e).fontFamily : ""; };
        return {
          inner: [innerWidth, innerHeight],
          titlebar: r(".titlebar"), rail: r(".rail"), footer: r(".screen-footer"), primary: r(".btn-primary"),
          scroll: [document.documentElement.scrollWidth, document.documentElement.scrollHeight],
          loaded: [...document.fonts].filter((f) => f.status === "loaded").map((f) => f.family.replace(/"/g, "")),
          bodyFont: fam("body"), logo: (() => { const i = document.querySelector(".lockup img");
                                                return i ? [i.complete, i.naturalWidth] : null; })(),
        };''')
    check(m['inner'] == [width, height], f'{label}: the page fills the {width}x{height} window: {m["inner"]}')
    check(m['titlebar'] and round(m['titlebar'][3]) == 40 and m['titlebar'][1] == 0, f'{label}: title bar {m["titlebar"]}')
    check(m['rail'] and round(m['rail'][2]) == 248, f'{label}: rail {m["rail"]}')
    check(m['footer'] and m['footer'][1] + m['footer'][3] <= height + 0.5, f'{label}: footer inside the window')
    check(m['primary'] and m['primary'][0] + m['primary'][2] <= width and m['primary'][1] + m['primary'][3] <= height,
          f'{label}: primary button in view {m["primary"]}')
    check(m['scroll'][0] <= width and m['scroll'][1] <= height, f'{label}: no scroll bars, {m["scroll"]}')
    check('Inter' in m['loaded'], f'{label}: the page\'s own Inter is loaded: {m["loaded"]}')
    check(m['bodyFont'].startswith('Inter') or m['bodyFont'].startswith('"Inter"'), f'{label}: body font {m["bodyFont"]}')
    if m['logo'] is not None:
        check(m['logo'][0] and m['logo'][1] > 0, f'{label}: the logo is drawn: {m["logo"]}')


def pixel(path, x, y):
    out = subprocess.run(['convert', path, '-format', f'%[fx:int(255*p{{{x},{y}}}.r)],%[fx:int(255*p{{{x},{y}}}.g)],'
                          f'%[fx:int(255*p{{{x},{y}}}.b)]', 'info:'], capture_output=True, text=True).stdout
    return tuple(int(v) for v in out.split(','))


def drawn(screen, path, dark, spot=(1000, 680)):
    """A screenshot once the window shows what the page holds: WebKit paints a change some time
    after the document has it (long on a busy machine), so wait until the picture stops changing
    and its background (a spot of the main area left empty) has the theme's brightness."""
    previous, end = None, time.monotonic() + 20
    while True:
        time.sleep(0.5)
        screen.screenshot(path)
        data = open(path, 'rb').read()
        brightness = sum(pixel(path, *spot)) / 3
        colours = int(subprocess.run(['identify', '-format', '%k', path], capture_output=True, text=True).stdout or 0)
        if data == previous and (brightness < 80) == dark and colours > 50:  # not a blank window
            return True
        if time.monotonic() > end:
            print(f'{path}: brightness {brightness}, {colours} colours, settled {data == previous}')
            return False
        previous = data


def page_paths(window):
    return window.run(DISK_PATHS)


def real_disks(window):
    got = window.run_async('const done = arguments[arguments.length - 1];'
                           'window.__DUNMARROW_BRIDGE__.invoke("disks", {}).then((d) => done(d.map((x) => x.path)),'
                           ' (e) => done("error: " + JSON.stringify(e)));')
    return got


class Loop:
    """A loop device over a small file: a disk the real `disks` command lists (root only)."""

    def __init__(self, work, name):
        self.dev = None
        if os.geteuid() != 0 or shutil.which('losetup') is None:
            return
        image = os.path.join(work, name)
        with open(image, 'wb') as f:
            f.truncate(8 << 20)
        r = subprocess.run(['losetup', '-f', '--show', image], capture_output=True, text=True)
        if r.returncode == 0:
            self.dev = r.stdout.strip()

    def close(self):
        if self.dev:
            subprocess.run(['losetup', '-d', self.dev])


def console_errors(work):
    log = os.path.join(work, 'program.log')
    text = open(log, errors='replace').read() if os.path.exists(log) else ''
    # WebKit writes the page's console as "CONSOLE <SOURCE> <LEVEL> <text>"; policy refusals
    # come as SECURITY errors.
    # come as SECURITY errors, script errors as JS errors, some with the place in front.
    return [l for l in text.splitlines() if re.search(r'\bCONSOLE(?: [A-Z]+)* ERROR\b', l)]


def main():
    for tool in ('Xvfb', 'openbox', 'WebKitWebDriver', 'xdotool', 'xwininfo', 'xprop', 'import'):
        if shutil.which(tool) is None:
            skip(f'{tool} is missing')
    if not os.path.exists(wt.PROGRAM):
        skip(f'{wt.PROGRAM} is not built')
    work = tempfile.mkdtemp(prefix='dm-page-window-')
    data_home = os.path.join(work, 'data')
    loops = []
    try:
        loops.append(Loop(work, 'first.img'))
        screen = Screen(1280, 800)
        try:
            window = Window(screen, data_home, work)
            try:
                wt.window_place(screen, 1280, 800)
                check(window.run('return typeof window.__DUNMARROW_BRIDGE__;') == 'object', 'the page is in the shell')
                check(window.url().startswith('dunmarrow://app/'), f'the page comes from the program: {window.url()}')
                page_ready(window)
                frame(window, '1280x800', 1280, 800)

                # The disk list is the real command's.
                disks = real_disks(window)
                check(isinstance(disks, list), f'disks through the bridge: {disks}')
                listed = wait_for('the disk list', lambda: page_paths(window) or None, 10)
                check(listed == disks, f'the page lists what `disks` gives: {listed} vs {disks}')
                if loops[0].dev:
                    check(loops[0].dev in listed, f'the attached {loops[0].dev} is listed')
                    loops.append(Loop(work, 'second.img'))
                    if loops[1].dev:
                        click(window, REFRESH)
                        check(wait_for('the refreshed list', lambda: loops[1].dev in page_paths(window), 10),
                              f'{loops[1].dev}, attached later, appears after a refresh')
                window.run('window.dispatchEvent(new CustomEvent("qz-disk", {detail: "/dev/loop77"}));')
                check(wait_for('the test disk', lambda: '/dev/loop77' in page_paths(window), 5), 'qz-disk adds a test disk')

                # Whether raw disks can be read is about's; the page says so when they cannot.
                admin = window.run_async('const done = arguments[arguments.length - 1];'
                                         'window.__DUNMARROW_BRIDGE__.invoke("about", {}).then((a) => done(a.admin));')
                notice = window.run('return [...document.querySelectorAll(".erro-box")].map((e) => e.textContent);')
                if window.run('return !!document.querySelector(".disk-card");'):
                    check((len(notice) > 0) == (not admin), f'the no-root notice follows about.admin={admin}: {notice}')

                # The version is about's.
                version = wait_for('the version', lambda: window.run(
                    'const v = document.querySelector(".version"); return v && /\\d/.test(v.textContent) && v.textContent;'), 10)
                check('0.1.1' in version, f'the rail shows the version `about` gives: {version!r}')

                # The language select.
                for lang, direction in (('ar', 'rtl'), ('ja', 'ltr'), ('en', 'ltr')):
                    window.run('const s = document.querySelector(".tb-lang select"); s.value = arguments[0];'
                               's.dispatchEvent(new Event("change", {bubbles: true}));', lang)
                    check(wait_for(f'the page in {lang}', lambda: window.run(
                        'return document.documentElement.lang === arguments[0] && document.documentElement.dir === arguments[1]'
                        ' && localStorage.getItem("lang") === arguments[0];', lang, direction), 5),
                          f'the language select applies and stores {lang}')
                    if lang == 'ar':
                        rail_x = window.run('return document.querySelector(".rail").getBoundingClientRect().left;')
                        check(rail_x > 640, f'in Arabic the rail is on the right: {rail_x}')
                        check(drawn(screen, os.path.join(wt.BUILD, 'window-page-ar.png'), False), 'the Arabic page is drawn')

                # The theme button, clicked.
                before = window.run('return document.documentElement.className;')
                click(window, '.tb-icon')
                want = 'light' if 'dark' in before.split() else 'dark'
                check(wait_for('the other theme', lambda: want in window.run(
                    'return document.documentElement.className;').split(), 5), f'the theme button turns {before!r} to {want}')
                check(window.run('return localStorage.getItem("theme");') == want, 'the theme is stored')
                check(drawn(screen, os.path.join(wt.BUILD, 'window-page-' + want + '.png'), want == 'dark'),
                      f'the window shows the {want} theme')
                click(window, '.tb-icon')
                wait_for('the theme back', lambda: want not in window.run('return document.documentElement.className;').split(), 5)
                check(drawn(screen, os.path.join(wt.BUILD, 'window-page.png'), want != 'dark'),
                      'the window shows the theme it started with')
            finally:
                window.stop()
        finally:
            screen.close()

        # A smaller screen: the window is shrunk to it and the page fits without scroll bars.
        screen = Screen(1024, 600)
        try:
            window = Window(screen, data_home, work)
            try:
                wt.window_place(screen, 1024, 600)
                page_ready(window)
                frame(window, '1024x600', 1024, 600)
                dark = 'dark' in window.run('return document.documentElement.className;').split()
                check(drawn(screen, os.path.join(wt.BUILD, 'window-page-small.png'), dark, (900, 500)), 'the small window is drawn')
                # The console does reach the log this test reads.
                window.run('console.error("dm-console-probe");')
                check(wait_for('the probe', lambda: any('dm-console-probe' in l for l in console_errors(work)), 10),
                      'a console error reaches the log')
            finally:
                window.stop()
        finally:
            screen.close()

        errors = [l for l in console_errors(work) if 'dm-console-probe' not in l]
        check(not errors, 'no console errors and nothing refused by the policy: ' + ' | '.join(errors[:5]))
    finally:
        for loop in loops:
            loop.close()
        log = os.path.join(work, 'program.log')
        if wt.failed and os.path.exists(log):
            print(open(log, errors='replace').read()[-4000:])
        shutil.rmtree(work, ignore_errors=True)
    print(f'{wt.passed} passed, {wt.failed} failed')
    sys.exit(1 if wt.failed else 0)


if __name__ == '__main__':
    main()
