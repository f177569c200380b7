#!/usr/bin/python3
"""The page's memory while browsing a large card: the real program in its real window (WebKitGTK
under Xvfb), an exFAT card image with one folder of N photos (100,000 by default), browsed in the
grid to its last photo as a user would, in two ways:
- drag: the scroll bar dragged to the bottom and "Show more" pressed, again and again;
- scroll: a screenful down at a time, each screen staying until its thumbnails show, "Show
  more" pressed whenever the end is reached.
With --from N the scroll starts where N photos are listed, reached by dragging (the end of a
large folder is where each "Show more" used to cost most). A thread reads the web process's
resident memory every half second all the while. A timer in
the page measures how late it fires: a task that holds the page's thread longer than 200 ms
shows as a late tick (WebKitGTK has no long-task observer). Prints, per way, how long it took
to reach the last photo, the web process's memory when the folder opens, its highest, at the
last photo and after scrolling back to the top, the longest task seen, and how long the
thumbnails take to show again after scrolling back to the middle and to the top.

Targets on a machine of 8 cores: dragging reaches the last of 100,000 photos within 2 minutes;
the web process stays at most 700 MB and ends at most 600 MB, scrolling as dragging; no task
over 200 ms; the thumbnails show again within a second.

The card is made by mkfs.exfat and the folder written straight into it (tests/fixtures/
exfat_builder.py). Its photos share the clusters of 48 different 320x240 pictures (a kept
thumbnail's size, so that the time goes to the page rather than to decoding), so the image stays
small while every tile still asks for, scales and keeps a thumbnail of its own. Scrolling shows
about 100 photos a second here: 5,000 take under a minute, 100,000 some 15-20 minutes.

With --camera the card holds camera-size photos instead (16 different ones, 12 and 24 megapixels
of 3-7 MB, most with the 160x120 EXIF thumbnail cameras write, one in eight without; their files
kept in DM_BENCH_DIR/camera-photos), and first the backend's time per thumbnail
(build*/bench/bench_thumbnail_make) is compared with djpeg -scale 1/8 on the same photos. Each
way then also prints how long the first screen's thumbnails took to show, each further screen's
while scrolling, and the program's own CPU time per photo listed. Targets: a screen's
thumbnails within 1 s, the page's thread never held over 200 ms, the web process at most 700 MB.

    bench/thumbnail_memory.py [--photos N] [--mode drag|scroll|both] [--minutes M] [--from N] [--camera]
        (DM_PROGRAM: the program, build-release/dunmarrow by default, else build/dunmarrow)
"""
import argparse
import bisect
import io
import os
import random
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
for sub in ('tests/fixtures', 'tests/e2e'):
    sys.path.insert(0, os.path.join(ROOT, sub))
if 'DM_PROGRAM' not in os.environ:
    release = os.path.join(ROOT, 'build-release', 'dunmarrow')
    os.environ['DM_PROGRAM'] = release if os.path.exists(release) else os.path.join(ROOT, 'build', 'dunmarrow')
import exfat_builder  # noqa: E402
import driver  # noqa: E402

MB = 1_000_000


def pictures(count, w=320, h=240):
    from PIL import Image, ImageDraw, ImageFilter
    out = []
    r = random.Random(5)
    for _ in range(count):
        img = Image.new('RGB', (w, h), tuple(r.randrange(256) for _ in range(3)))
        d = ImageDraw.Draw(img)
        for _ in range(60):
            x, y = r.randrange(w), r.randrange(h)
            d.ellipse((x, y, x + r.randrange(w // 32, w // 3), y + r.randrange(h // 24, h // 2)),
                      fill=tuple(r.randrange(256) for _ in range(3)))
        img = img.filter(ImageFilter.GaussianBlur(2))
        noise = Image.effect_noise((w, h), 24).convert('RGB')
        img = Image.blend(img, noise, 0.15)
        buf = io.BytesIO()
        img.save(buf, 'JPEG', quality=85)
        out.append(buf.getvalue())
    return out


def exif_with_thumbnail(thumb):
    """An APP1 segment as cameras write it: upright, and the thumbnail in the second directory."""
    import struct
    tiff = b'II*\0' + struct.pack('<I', 8) + struct.pack('<H', 1) + struct.pack('<HHIHH', 0x112, 3, 1, 1, 0)
    tiff += struct.pack('<I', 26) + struct.pack('<H', 2)
    tiff += struct.pack('<HHII', 0x201, 4, 1, 26 + 2 + 24 + 4) + struct.pack('<HHII', 0x202, 4, 1, len(thumb))
    tiff += struct.pack('<I', 0) + thumb
    seg = b'Exif\0\0' + tiff
    return b'\xff\xe1' + struct.pack('>H', len(seg) + 2) + seg


def camera_pictures(count):
    """Photos as a camera makes them: 12 and 24 megapixels (4:3 and 3:2), quality 92, with sensor
    noise, most with the 160x120 EXIF thumbnail cameras write (letterboxed for 3:2), one in
    eight without."""
    from PIL import Image, ImageDraw
    out = []
    r = random.Random(7)
    for i in range(count):
        w, h = (6000, 4000) if i % 4 == 3 else (4000, 3000)
        small = Image.new('RGB', (w // 8, h // 8), tuple(r.randrange(256) for _ in range(3)))
        d = ImageDraw.Draw(small)
        for _ in range(80):
            x, y = r.randrange(w // 8), r.randrange(h // 8)
            d.ellipse((x, y, x + r.randrange(10, w // 24), y + r.randrange(10, h // 16)),
                      fill=tuple(r.randrange(256) for _ in range(3)))
        img = small.resize((w, h), Image.BICUBIC)
        img = Image.blend(img, Image.effect_noise((w, h), 40).convert('RGB'), 0.12)
        buf = io.BytesIO()
        img.save(buf, 'JPEG', quality=92)
        photo = buf.getvalue()
        if i % 8 != 7:
            thumb = Image.new('RGB', (160, 120))
            fit = small.resize((160, 160 * h // w), Image.BICUBIC)
            thumb.paste(fit, (0, (120 - fit.height) // 2))
            tb = io.BytesIO()
            thumb.save(tb, 'JPEG', quality=85)
            photo = photo[:2] + exif_with_thumbnail(tb.getvalue()) + photo[2:]
        out.append(photo)
        print(f'  photo {i + 1}/{count}: {w}x{h}, {len(photo) / MB:.1f} MB', file=sys.stderr)
    return out


def make_card(path, photos, w, h, camera=None):
    pics = camera if camera is not None else pictures(48, w, h)
    size_mib = (photos * 96 + sum(map(len, pics))) // 2**20 + 64
    exfat_builder.make_volume(path, size_mib, cluster=4096)
    exfat_builder.add_folder(path, 'DCIM', [(f'IMG_{i:06d}.JPG', pics[i % len(pics)]) for i in range(photos)])


def descendants(pid):
    children = {}
    for p in os.listdir('/proc'):
        if p.isdigit():
            try:
                with open(f'/proc/{p}/stat') as f:
                    ppid = int(f.read().rsplit(')', 1)[1].split()[1])
                children.setdefault(ppid, []).append(int(p))
            except (OSError, ValueError, IndexError):
                pass
    out, todo = [], [pid]
    while todo:
        for c in children.get(todo.pop(), []):
            out.append(c)
            todo.append(c)
    return out


def web_processes(app):
    """The program's web processes' ids."""
    out = []
    for pid in descendants(app.window.driver.pid):
        try:
            with open(f'/proc/{pid}/comm') as f:
                if f.read().startswith('WebKitWebProces'):
                    out.append(pid)
        except OSError:
            pass
    return out


def rss_of(pid):
    try:
        with open(f'/proc/{pid}/status') as f:
            return next(int(l.split()[1]) * 1024 for l in f if l.startswith('VmRSS:'))
    except (OSError, StopIteration):
        return 0


def web_process_rss(app):
    """Resident bytes of the program's web processes."""
    return sum(rss_of(pid) for pid in web_processes(app))


def main_thread_cpu_ms(pid):
    """The CPU time the process's main thread (the page's) has had, in ms."""
    try:
        with open(f'/proc/{pid}/task/{pid}/schedstat') as f:
            return int(f.read().split()[0]) / 1e6
    except (OSError, ValueError, IndexError):
        return None


class Sampler(threading.Thread):
    """Reads the web process's resident memory every half second, and its main thread's CPU time
    every 20 ms, until stopped."""

    def __init__(self, app):
        super().__init__(daemon=True)
        self.app = app
        self.samples = []  # (seconds since start, bytes)
        self.cpu = []  # (wall-clock ms, the page thread's CPU ms)
        self.t0 = time.monotonic()
        self.halt = threading.Event()

    def run(self):
        page = None
        n = 0
        while not self.halt.is_set():
            if n % 25 == 0:
                sizes = {p: rss_of(p) for p in web_processes(self.app)}
                self.samples.append((time.monotonic() - self.t0, sum(sizes.values())))
                page = max(sizes, key=sizes.get) if sizes else None  # the largest is the page's
            c = main_thread_cpu_ms(page) if page is not None else None
            if c is not None:
                self.cpu.append((time.time() * 1000, c))
            n += 1
            self.halt.wait(0.02)

    def peak(self):
        return max((b for _, b in self.samples), default=0)

    def cpu_between(self, start, end):
        """The page thread's CPU ms from wall-clock ms start to end (the readings around them)."""
        times = [t for t, _ in self.cpu]
        i = max(0, bisect.bisect_right(times, start) - 1)
        j = min(len(times) - 1, bisect.bisect_left(times, end))
        return self.cpu[j][1] - self.cpu[i][1] if self.cpu and j >= i else 0

    def stop(self):
        self.halt.set()
        self.join()


# Installed once: a timer every 50 ms notes how late it fired; a tick later than 200 ms means
# a task held the page's thread that long, or that the machine gave the web process no time.
# Where the engine has a long-task observer its entries are kept too.
WATCH = '''
if (!window.__late) {
  window.__late = { longest: 0, over: [], observed: null };
  if ((PerformanceObserver.supportedEntryTypes || []).includes("longtask")) {
    window.__late.observed = [];
    new PerformanceObserver((l) => {
      for (const e of l.getEntries()) window.__late.observed.push(Math.round(e.duration));
    }).observe({ type: "longtask" });
  }
  let last = performance.now();
  setInterval(() => {
    const now = performance.now();
    const late = now - last - 50;
    const before = last;
    last = now;
    if (late > window.__late.longest) window.__late.longest = late;
    if (late > 200) window.__late.over.push([performance.timeOrigin + before + 50, performance.timeOrigin + now]);
  }, 50);
}
'''

# Runs in the page for up to arguments[0] ms. Scroll: a screenful down at a time, each waiting
# until the photos in view show their thumbnails (at most 3 s). Drag: straight to the bottom,
# two frames drawn there. Either way "Show more" at the end of what is listed.
BROWSE = '''
const done = arguments[arguments.length - 1];
// Dragging, or dragging until the photos listed reach arguments[2] and scrolling from there.
const [mode, skip] = [arguments[1], arguments[2]];
const lastTile = () => Math.max(0, ...[...document.querySelectorAll(".file-tile")].map((t) => Number(t.dataset.index)));
const dragging = () => mode === "drag" || lastTile() + 1 < skip;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
const until = Date.now() + arguments[0];
const sc = document.querySelector(".fs-scroll");
const inView = () => {
  const r = sc.getBoundingClientRect();
  return [...document.querySelectorAll(".file-tile")].filter((t) => {
    const b = t.getBoundingClientRect();
    return b.bottom > r.top && b.top < r.bottom;
  });
};
const shown = async (limit) => {
  const t0 = Date.now();
  while (Date.now() - t0 < limit) {
    const tiles = inView();
    if (tiles.length > 0 && tiles.every((t) => t.querySelector("img")?.complete)) return Date.now() - t0;
    await sleep(10);
  }
  return -1;
};
(async () => {
  let screens = 0;
  let more = 0;
  const waits = [];
  while (Date.now() < until) {
    if (dragging()) {
      sc.scrollTop = sc.scrollHeight;
      await frame();
      await frame();
    } else {
      waits.push(await shown(3000));
    }
    if (sc.scrollTop + sc.clientHeight >= sc.scrollHeight - 2) {
      const button = document.querySelector(".more-row .btn");
      if (!button) return done({ end: true, screens, more, waits });
      const space = document.querySelector(".grid-space");
      const h = space.style.height;
      button.click();
      more++;
      const t0 = Date.now();
      while (space.style.height === h && Date.now() - t0 < 30000) await sleep(10);
    } else {
      sc.scrollTop += sc.clientHeight;
    }
    screens++;
  }
  done({ end: false, screens, more, waits });
})();
'''

# Scrolls to a share of the folder and answers how long the thumbnails in view took to show.
BACK = '''
const done = arguments[arguments.length - 1];
const sc = document.querySelector(".fs-scroll");
sc.scrollTop = Math.floor((sc.scrollHeight - sc.clientHeight) * arguments[0]);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
(async () => {
  await sleep(50);
  const t0 = Date.now();
  while (Date.now() - t0 < 20000) {
    const r = sc.getBoundingClientRect();
    const tiles = [...document.querySelectorAll(".file-tile")].filter((t) => {
      const b = t.getBoundingClientRect();
      return b.bottom > r.top && b.top < r.bottom;
    });
    if (tiles.length > 0 && tiles.every((t) => t.querySelector("img")?.complete)) return done(Date.now() - t0 + 50);
    await sleep(10);
  }
  done(-1);
})();
'''


# Waits until the first screen of the folder shows every thumbnail (at most 30 s); its ms, or -1.
FIRST = '''
const done = arguments[arguments.length - 1];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
(async () => {
  const t0 = Date.now();
  while (Date.now() - t0 < 30000) {
    const sc = document.querySelector(".fs-scroll");
    if (sc) {
      const r = sc.getBoundingClientRect();
      const tiles = [...document.querySelectorAll(".file-tile")].filter((t) => {
        const b = t.getBoundingClientRect();
        return b.bottom > r.top && b.top < r.bottom;
      });
      if (tiles.length > 0 && tiles.every((t) => t.querySelector("img")?.complete)) return done(Date.now() - t0);
    }
    await sleep(10);
  }
  done(-1);
})();
'''


def program_cpu_s(app):
    """The CPU seconds the program itself (backend, bridge and window, not its web processes) has had."""
    for pid in descendants(app.window.driver.pid):
        try:
            with open(f'/proc/{pid}/comm') as f:
                if f.read().strip() != 'dunmarrow':
                    continue
            with open(f'/proc/{pid}/stat') as f:
                fields = f.read().rsplit(')', 1)[1].split()
            return (int(fields[11]) + int(fields[12])) / os.sysconf('SC_CLK_TCK')
        except (OSError, ValueError, IndexError):
            pass
    return None


def browse(card, mode, minutes, step, skip):
    """One start of the program, the folder browsed one way; a dict of the figures."""
    with driver.App(f'bench-thumbnails-{mode}') as app:
        app.pick(card)
        app.wait('the disk screen', '!!document.querySelector(".disk-help .link:last-of-type")', 60)
        app.js('document.querySelector(".disk-help .link:last-of-type").click();')  # "open an image"
        app.wait('the analysis', 'document.querySelector(".footer-end .btn-primary")?.textContent === "See the files"',
                 300)
        app.click('.footer-end .btn-primary')
        app.wait('the folder', '!!document.querySelector(\'.tree-row[aria-level="2"]\')', 60)
        cpu0 = program_cpu_s(app)
        clicked = time.monotonic()
        app.click('.tree-row[aria-level="2"]')
        first = app.window.run_async(FIRST)
        first_s = time.monotonic() - clicked if first >= 0 else -1
        app.wait('its photos', '!!document.querySelector(".file-tile img")', 60)
        app.js(WATCH)
        sampler = Sampler(app)
        sampler.start()
        opened = web_process_rss(app)
        print(f'[{mode}] web process when the folder opens: {opened / MB:.0f} MB', file=sys.stderr)
        t0 = time.monotonic()
        screens = more = 0
        waits = []
        end = False
        while time.monotonic() - t0 < minutes * 60:
            try:
                r = app.window.run_async(BROWSE, int(step * 1000), mode, skip)
            except RuntimeError as e:  # the driver now and then fails to read a script's answer
                print(f'  ({e}; again)', file=sys.stderr)
                r = {'end': False, 'screens': 0, 'more': 0, 'waits': []}
            waits += r.get('waits', [])
            screens += r['screens']
            more += r['more']
            try:
                last = app.js('return Math.max(0, ...[...document.querySelectorAll(".file-tile")].map((t) => Number(t.dataset.index)));')
            except RuntimeError as e:
                print(f'  ({e}; read on the next round)', file=sys.stderr)
                last = '?'
            print(f'  [{mode}] {time.monotonic() - t0:6.0f} s  {screens} screens, {more} "Show more", tile {last}: '
                  f'{sampler.samples[-1][1] / MB:.0f} MB, highest {sampler.peak() / MB:.0f} MB', file=sys.stderr)
            if r['end']:
                end = True
                break
        took = time.monotonic() - t0
        at_last = web_process_rss(app)
        last_name = app.js('const t = [...document.querySelectorAll(".file-tile .tile-name")].pop(); '
                           'return t ? t.textContent : "";')
        back = {}
        for where, share in (('the middle', 0.5), ('the top', 0.0)):
            back[where] = app.window.run_async(BACK, share)
        time.sleep(1)
        sampler.stop()
        late = app.js('return window.__late;')
        cpu1 = program_cpu_s(app)
        photos = app.js('return document.querySelectorAll(".file-tile img").length;')
        try:
            listed = int(last) + 1
        except ValueError:
            listed = 0
        app.shot(f'end-{mode}')
        return {'mode': mode, 'end': end, 'took': took, 'screens': screens, 'more': more, 'last': last_name,
                'opened': opened, 'peak': sampler.peak(), 'at_last': at_last, 'final': sampler.samples[-1][1],
                'samples': len(sampler.samples), 'longest': late['longest'],
                'over': [(end - start, sampler.cpu_between(start, end)) for start, end in late['over']],
                'observed': late['observed'], 'back': back, 'first': first_s, 'waits': waits,
                'cpu': (cpu1 - cpu0) if cpu0 is not None and cpu1 is not None else None, 'listed': listed,
                'photos_shown': photos}


def report(r):
    def over(ok):
        return '' if ok else '  (OVER TARGET)'
    how = 'dragging to the bottom and "Show more"' if r['mode'] == 'drag' else 'scrolling screen by screen'
    reached = f'reached the last photo ({r["last"]})' if r['end'] else f'stopped at {r["last"]}, before the last photo'
    print(f'{how}: {reached} after {r["took"]:.0f} s, {r["screens"]} screens, {r["more"]} "Show more"'
          f'{over(r["mode"] != "drag" or (r["end"] and r["took"] <= 120))}')
    print(f'  web process: {r["opened"] / MB:.0f} MB when the folder opens, highest {r["peak"] / MB:.0f} MB'
          f'{over(r["peak"] <= 700 * MB)}, {r["at_last"] / MB:.0f} MB at the last photo, {r["final"] / MB:.0f} MB '
          f'at the end{over(r["final"] <= 600 * MB)} ({r["samples"]} readings, one every 0.5 s)')
    # A late tick is a long task only if the page's thread was busy meanwhile, not waiting for a
    # processor on a loaded machine.
    busy = sorted(round(cpu) for _, cpu in r['over'] if cpu > 200)
    print(f'  the page\'s thread held longest: {r["longest"]:.0f} ms by a timer\'s lateness; '
          f'{len(r["over"])} ticks over 200 ms late, {len(busy)} of them with over 200 ms of its own CPU time'
          f'{" " + str(busy[-10:]) if busy else ""}{over(not busy)}')
    if r['over']:
        print(f'    the latest ticks (ms late, ms of CPU meanwhile): '
              f'{sorted((round(w), round(c)) for w, c in r["over"])[-6:]}')
    if r['observed'] is not None:
        long = [d for d in r['observed'] if d > 200]
        print(f'  long-task observer: {len(r["observed"])} tasks over 50 ms, {len(long)} over 200 ms'
              f'{", the longest " + str(sorted(long)[-10:]) if long else ""}')
    if r['first'] >= 0:
        print(f'  the first screen\'s thumbnails all shown {r["first"]:.2f} s after the folder was clicked'
              f'{over(r["first"] <= 1)}')
    waits = sorted(w for w in r['waits'] if w >= 0)
    if r['waits']:
        print(f'  each further screen\'s thumbnails, scrolling: median {waits[len(waits) // 2] if waits else -1} ms, '
              f'longest {waits[-1] if waits else -1} ms, {len(r["waits"]) - len(waits)} of {len(r["waits"])} '
              f'not within 3 s{over(bool(waits) and waits[-1] <= 1000 and len(waits) == len(r["waits"]))}')
    if r['cpu'] is not None and r['listed']:
        print(f'  the program\'s CPU (backend, bridge and window): {r["cpu"]:.1f} s for {r["listed"]} photos listed, '
              f'{r["cpu"] * 1000 / r["listed"]:.0f} ms a photo')
    for where, ms in r['back'].items():
        print(f'  back to {where}: thumbnails shown after {ms} ms{over(0 <= ms <= 1000)}' if ms >= 0 else
              f'  back to {where}: thumbnails NOT shown within 20 s  (OVER TARGET)')


def camera_photos(folder):
    """The camera-size photos' files, made once."""
    os.makedirs(folder, exist_ok=True)
    paths = [os.path.join(folder, f'photo-{i:02d}.jpg') for i in range(16)]
    if not all(os.path.exists(p) for p in paths):
        print('making camera-size photos (once)...', file=sys.stderr)
        for p, data in zip(paths, camera_pictures(len(paths))):
            with open(p, 'wb') as f:
                f.write(data)
    return paths


def compare_with_djpeg(paths):
    """The backend's thumbnail of each photo (at a tile of 160 px, where the camera's own fits, and
    at 256 px) against djpeg decoding it at 1/8 scale; best of three each."""
    import subprocess
    program = os.environ['DM_PROGRAM']
    maker = os.path.join(os.path.dirname(program), 'bench', 'bench_thumbnail_make')

    def djpeg_ms(p):
        best = 1e9
        for _ in range(3):
            t0 = time.perf_counter()
            subprocess.run(['djpeg', '-scale', '1/8', '-outfile', os.devnull, p], check=True)
            best = min(best, (time.perf_counter() - t0) * 1000)
        return best

    with open('/proc/loadavg') as f:
        print(f'one thumbnail, best of 3 (load average {" ".join(f.read().split()[:3])}; {maker}):')
    ref = {p: djpeg_ms(p) for p in paths}
    for side in (160, 256):
        rows = subprocess.run([maker, '--side', str(side)] + paths, check=True, capture_output=True,
                              text=True).stdout.split('\n')
        for kind in ('camera', 'scaled'):
            got = [r.split('\t') for r in rows if r.endswith(kind)]
            for mp, size in (('12 MP', 4000 * 3000), ('24 MP', 6000 * 4000)):
                pick = [g for g in got if mp_of(g[0]) == size]
                if not pick:
                    continue
                ms = sorted(float(g[1]) for g in pick)
                out = sorted(int(g[3]) for g in pick)
                dj = sorted(ref[g[0]] for g in pick)
                how = "the camera's thumbnail" if kind == 'camera' else 'scaled from the photo'
                print(f'  tile {side} px, {mp}, {how}: '
                      f'{len(pick)} photos, median {ms[len(ms) // 2]:.1f} ms, {out[len(out) // 2] / 1000:.1f} KB sent; '
                      f'djpeg -scale 1/8 on them {dj[len(dj) // 2]:.1f} ms (ratio {ms[len(ms) // 2] / dj[len(dj) // 2]:.2f})')


def mp_of(path):
    """The photo's pixel count, from its file name's place in camera_pictures."""
    i = int(os.path.basename(path)[6:8])
    return 6000 * 4000 if i % 4 == 3 else 4000 * 3000


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--photos', type=int, default=100_000)
    ap.add_argument('--picture', default='320x240', help='width x height of the photos (a camera makes 4000x3000)')
    ap.add_argument('--mode', choices=('drag', 'scroll', 'both'), default='both')
    ap.add_argument('--minutes', type=float, default=60, help='give up browsing one way after this long')
    ap.add_argument('--from', type=int, default=0, dest='skip',
                    help='scroll: drag to the bottom with "Show more" until this many photos are listed, then scroll')
    ap.add_argument('--camera', action='store_true',
                    help='a card of camera-size photos (12 and 24 MP, most with EXIF thumbnails); first the '
                         'backend\'s time per thumbnail against djpeg -scale 1/8 on the same photos')
    ap.add_argument('--step', type=float, default=20,
                    help='seconds of browsing per script (under 30: the driver waits 60 s for one)')
    args = ap.parse_args()
    work = os.environ.get('DM_BENCH_DIR', '/var/tmp/dunmarrow-bench')
    os.makedirs(work, exist_ok=True)
    w, h = (int(v) for v in args.picture.split('x'))
    card = os.path.join(work, f'card-{args.photos}-photos-{w}x{h}.img')
    camera = None
    if args.camera:
        card = os.path.join(work, f'card-{args.photos}-camera-photos.img')
        camera = camera_photos(os.path.join(work, 'camera-photos'))
        compare_with_djpeg(camera)
    if not os.path.exists(card):
        print(f'building {card} (once)...', file=sys.stderr)
        make_card(card + '.partial', args.photos, w, h, [open(p, 'rb').read() for p in camera] if camera else None)
        os.rename(card + '.partial', card)
    with open('/proc/loadavg') as f:
        print(f'load average before browsing: {" ".join(f.read().split()[:3])}')
    print(f'program: {driver.wt.PROGRAM}; {args.photos} photos')
    for mode in (('drag', 'scroll') if args.mode == 'both' else (args.mode,)):
        report(browse(card, mode, args.minutes, args.step, args.skip if mode == 'scroll' else 0))
        sys.stdout.flush()


if __name__ == '__main__':
    main()
