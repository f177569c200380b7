#!/usr/bin/python3
"""The page's memory while browsing a large card: the real program in its real window (WebKitGTK
under Xvfb), an exFAT card image with one folder of N photos (100,000 by default), browsed in the
grid to its end as a user would, a screenful at a time, each screen staying until its thumbnails
show, "Show more" pressed whenever the end is reached. Prints the web process's resident memory
when the folder opens, its highest while browsing and at the end, then how long the thumbnails
take to show again after scrolling back to the middle and to the top.

Target: the web process stays under 700 MB after browsing 100,000 photos, and the thumbnails
come back within a moment.

The card is made by mkfs.exfat and the folder written straight into it (tests/fixtures/
exfat_builder.py). Its photos share the clusters of 48 different 320x240 pictures (a kept
thumbnail's size, so that the time goes to the page rather than to decoding), so the image stays
small while every tile still asks for, scales and keeps a thumbnail of its own. The page shows
about 100 photos a second here: 5,000 take under a minute, 100,000 some 15 minutes.

    bench/thumbnail_memory.py [--photos N] [--step S]     (DM_PROGRAM: the program, build-release/dunmarrow
                                                 by default, else build/dunmarrow)
"""
import argparse
import io
import os
import random
import sys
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


def make_card(path, photos, w, h):
    pics = pictures(48, w, h)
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


def web_process_rss(app):
    """Resident bytes of the program's web processes."""
    total = 0
    for pid in descendants(app.window.driver.pid):
        try:
            with open(f'/proc/{pid}/comm') as f:
                if not f.read().startswith('WebKitWebProces'):
                    continue
            with open(f'/proc/{pid}/status') as f:
                total += next(int(l.split()[1]) * 1024 for l in f if l.startswith('VmRSS:'))
        except (OSError, StopIteration):
            pass
    return total


# Runs in the page for up to arguments[0] ms: a screenful down at a time, each waiting until the photos in
# view show their thumbnails (at most 3 s), "Show more" at the end of what is listed.
BROWSE = '''
const done = arguments[arguments.length - 1];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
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
  while (Date.now() < until) {
    await shown(3000);
    if (sc.scrollTop + sc.clientHeight >= sc.scrollHeight - 2) {
      const more = document.querySelector(".more-row .btn");
      if (!more) return done({ end: true, screens });
      const space = document.querySelector(".grid-space");
      const h = space.style.height;
      more.click();
      const t0 = Date.now();
      while (space.style.height === h && Date.now() - t0 < 60000) await sleep(20);
    } else {
      sc.scrollTop += sc.clientHeight;
    }
    screens++;
  }
  done({ end: false, screens });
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


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--photos', type=int, default=100_000)
    ap.add_argument('--picture', default='320x240', help='width x height of the photos (a camera makes 4000x3000)')
    ap.add_argument('--step', type=float, default=40, help='seconds of browsing between two readings of the memory (under 50: the driver waits 60 s for a script)')
    args = ap.parse_args()
    work = os.environ.get('DM_BENCH_DIR', '/var/tmp/dunmarrow-bench')
    os.makedirs(work, exist_ok=True)
    w, h = (int(v) for v in args.picture.split('x'))
    card = os.path.join(work, f'card-{args.photos}-photos-{w}x{h}.img')
    if not os.path.exists(card):
        print(f'building {card} (once)...', file=sys.stderr)
        make_card(card + '.partial', args.photos, w, h)
        os.rename(card + '.partial', card)
    print(f'program: {driver.wt.PROGRAM}')
    with driver.App('bench-thumbnails') as app:
        app.pick(card)
        app.wait('the disk screen', '!!document.querySelector(".disk-help .link:last-of-type")', 60)
        app.js('document.querySelector(".disk-help .link:last-of-type").click();')  # "open an image"
        app.wait('the analysis', 'document.querySelector(".footer-end .btn-primary")?.textContent === "See the files"',
                 300)
        app.click('.footer-end .btn-primary')
        app.wait('the folder', '!!document.querySelector(\'.tree-row[aria-level="2"]\')', 60)
        app.click('.tree-row[aria-level="2"]')
        app.wait('its photos', '!!document.querySelector(".file-tile img")', 60)
        start = peak = web_process_rss(app)
        print(f'web process when the folder opens: {start / MB:.0f} MB')
        t0 = time.monotonic()
        screens = 0
        while True:
            try:
                r = app.window.run_async(BROWSE, int(args.step * 1000))
            except RuntimeError as e:  # the driver now and then fails to read a script's answer
                print(f'  ({e}; again)', file=sys.stderr)
                r = {'end': False, 'screens': 0}
            screens += r['screens']
            rss = web_process_rss(app)
            peak = max(peak, rss)
            shown = app.js('return document.querySelectorAll(".file-tile").length ? '
                           'document.querySelector(".file-tile:last-child")?.dataset.index : 0;')
            print(f'  {time.monotonic() - t0:6.0f} s  {screens} screens, tile {shown}: {rss / MB:.0f} MB',
                  file=sys.stderr)
            if r['end']:
                break
        end = web_process_rss(app)
        print(f'browsed {args.photos} photos to the end ({screens} screens, {time.monotonic() - t0:.0f} s)')
        print(f'web process: highest {peak / MB:.0f} MB, at the end {end / MB:.0f} MB '
              f'(+{(end - start) / MB:.0f} MB over the folder opened){"" if peak < 700 * MB else "  ABOVE 700 MB"}')
        for where, share in (('the middle', 0.5), ('the top', 0.0)):
            ms = app.window.run_async(BACK, share)
            print(f'back to {where}: thumbnails shown after {ms} ms' if ms >= 0 else
                  f'back to {where}: thumbnails NOT shown within 20 s')
        app.shot('end')


if __name__ == '__main__':
    main()
