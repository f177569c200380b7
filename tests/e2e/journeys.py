# timeout: 600
"""The whole recovery in the real window, as a user drives it, on real block devices: a healthy
loop device holding the multi-volume disk, the failing disk of tests/rig, and a disk unplugged
during the copy. Each journey is checked on the screen and on disk; a picture of every screen
goes to build/e2e-screenshots/. The healthy one again as an unprivileged user, with only the disk
helper as root (tests/e2e/as_user.py), and a copy paused, closed and continued as that user. Skipped (77) without root, loop devices, FUSE, Xvfb or
WebKitWebDriver; under CI a missing one is a failure.

    python3 tests/e2e/journeys.py [healthy|failing|image|unplugged|full|unreadable|user|user-resume ...]"""
import hashlib
import os
import random
import re
import shutil
import subprocess
import sys
import time

from driver import App, common, need, need_everything
import as_user
import carve_files
import multi_volume
from failing_disk import FailingDisk, Rule, RIG
from common import check, equal, sha256

MIB = 1 << 20


def choose_disk(app, device):
    """The disk screen: the test disk added, chosen, and its check started."""
    app.add_disk(device)
    app.click(f'.disk-card[data-path="{device}"]')
    check(app.js('return document.querySelector(arguments[0]).getAttribute("aria-checked");',
                 f'.disk-card[data-path="{device}"]') == 'true', f'{device} is chosen')
    app.shot('disk')
    app.click('.screen-footer .btn-primary')


def verdict(app, lamp):
    app.wait('the health verdict', '!!document.querySelector(".verdict-card")', 90)
    check(app.present(f'.lamp-{lamp}.lit'), f'{app.journey}: the {lamp} light, {app.text(".verdict-card")[:120]!r}')
    app.shot('health')


def destination(app, folder):
    """The destination screen: the image goes into folder, chosen through the picker."""
    app.wait('the destinations', '!!document.querySelector(".dest-more .link")')
    app.pick(folder)
    app.click('.dest-more .link')
    app.wait('the image path in the folder',
             f'(document.querySelector(".route-path")?.textContent ?? "").startsWith({(folder + "/")!r})')
    image = app.text('.route-path')
    app.shot('dest')
    return image


def copy_done(app, timeout=120):
    app.wait('the copy to finish', '!document.querySelector(".copy-screen")', timeout)
    app.shot('after-copy')


class mounted:
    def __init__(self, dev, where):
        self.dev, self.where = dev, where

    def __enter__(self):
        common.run('mount', self.dev, self.where)
        return self.where

    def __exit__(self, *exc):
        common.run('umount', self.where, check=False)
        return False


BACK = '.screen-footer .footer-start .btn'


def analysis(app):
    """The analysis after the copy, to its offer of a deep search."""
    app.wait('the analysis', '!!document.querySelector(".an-offer")', 120)
    check(app.text(BACK) == 'Back', f'{app.journey}: the analysis after a copy has Back: {app.text(".screen-footer")!r}')
    app.shot('analysis')
    app.click('.footer-end .btn-primary')
    app.wait('the file browser', '!!document.querySelector(".tree-row")')
    app.shot('files')


def select_everything(app, count):
    """Every file of every volume, the deleted ones too: "select all" at the top of each root."""
    roots = app.js('return [...document.querySelectorAll(\'.tree-row[aria-level="1"]\')].length;')
    for i in range(1, roots + 1):
        app.click_nth('.tree-row[aria-level="1"]', i - 1)
        # The listing shown is this root's once the trail names it alone.
        app.wait('the root\'s files', f'(row => row.getAttribute("aria-selected") === "true" && '
                 'document.querySelectorAll(".trail-part").length === 1 && '
                 'document.querySelector(".trail-part b")?.textContent === row.querySelector(".tree-name").textContent && '
                 '!!document.querySelector(".trail-end .muted"))'
                 f'(document.querySelectorAll(\'.tree-row[aria-level="1"]\')[{i - 1}])')
        if app.text('.trail-end .link') == 'Select all':
            app.click('.trail-end .link')
            app.wait('the root selected', 'document.querySelector(".trail-end .link")?.textContent !== "Select all"')
    app.wait('everything selected', f'document.querySelector(".fs-selection b")?.textContent === "{count}"', 10)
    app.shot('files-selected')


def save_to(app, folder):
    app.click('.footer-end .btn-primary')
    app.wait('the save destinations', '!!document.querySelector(".add-folder")')
    app.pick(folder)
    app.click('.add-folder')
    app.wait('the folder as the save destination',
             f'(p => p === {folder!r} || p.startsWith({(folder + "/")!r}))'
             '(document.querySelector(".path-value")?.textContent ?? "")')
    app.shot('save-dest')
    return app.text('.path-value')


def save_and_report(app, dest):
    """The save to its end and the recovery report: the saved files (the report left out) and
    the report's lines."""
    app.click('.footer-end .btn-primary')
    app.wait('the save', '!!document.querySelector(".sv-card, .rp-hero")', 30)
    if app.present('.sv-card'):
        app.shot('saving')
    app.wait('the recovery report', '!!document.querySelector(".rp-hero")', 180)
    app.shot('report')
    report = app.js('return document.querySelector(".rp-item .link[title]")?.title ?? null;')
    check(report is not None and os.path.isfile(report), f'the recovery report file: {report}')
    lines = open(report, encoding='utf-8-sig').read().splitlines() if report and os.path.isfile(report) else []
    saved = {}
    for folder, _, names in os.walk(dest):
        for n in names:
            path = os.path.join(folder, n)
            # The save's own record of what it wrote is no saved file.
            if path != report and n != '.dunmarrow-save':
                with open(path, 'rb') as f:
                    saved[os.path.relpath(path, dest)] = f.read()
    return saved, lines


def same_contents(saved, want, what):
    """The saved files hold exactly the wanted contents, one file each."""
    digest = lambda items: sorted(hashlib.sha256(b).hexdigest() for b in items)
    equal(len(saved), len(want), f'{what}: number of saved files ({sorted(saved)})')
    check(digest(saved.values()) == digest(want), f'{what}: the saved files\' bytes')


def tsk_files(image):
    """Every regular file (deleted ones too) of every volume, as The Sleuth Kit reads it:
    [(volume start, path, bytes)]. File-system metadata ($MFT and the like) is left out."""
    out = []
    for start, _ in common.mmls(image):
        r = common.run('fls', '-r', '-p', '-o', str(start // 512), image, check=False)
        for line in r.stdout.decode().splitlines():
            kind, rest = line.split(' ', 1)
            if not kind.startswith('r/r'):
                continue
            rest = rest[2:] if rest.startswith('* ') else rest
            inode, name = rest.split(':\t', 1)
            if name.startswith('$') or '/$' in name:
                continue
            data = common.run('icat', '-o', str(start // 512), image, inode).stdout
            out.append((start, name, data))
    return out


def map_blocks(image, size):
    return common.mapfile_blocks(image + '.map', size)


def healthy():
    """A healthy loop device with the multi-volume disk, copied to an image beside it."""
    w = common.workdir()
    src = os.path.join(w, 'multi.img')
    files = multi_volume.build(src, w)
    # The save goes to another disk: an ext4 loop device mounted in the work folder.
    target_img = os.path.join(w, 'target.img')
    common.run('truncate', '-s', '64M', target_img)
    common.run('mkfs.ext4', '-q', '-F', '-L', 'RESCUE', target_img)
    target = os.path.join(w, 'target')
    os.mkdir(target)
    size = os.path.getsize(src)
    want = sha256(src)
    # Read-write, so that a write to it would land: the check below would see it.
    with common.loop_device(src) as dev, common.loop_device(target_img) as target_dev, mounted(target_dev, target):
        before = common.device_writes(dev)
        with App('1-healthy') as app:
            choose_disk(app, dev)
            verdict(app, 'green')
            check('Healthy' in app.text('.verdict-card .chip'), f'healthy chip: {app.text(".verdict-card .chip")!r}')
            app.click('.screen-footer .btn-primary')
            image = destination(app, w)
            check(image.endswith('.img') and os.path.dirname(image) == w, f'the image beside the disk: {image}')
            app.click('.screen-footer .btn-primary')
            app.wait('the copy screen', '!!document.querySelector(".copy-screen #map, .an-tasks")')
            if app.present('.copy-screen'):  # a fast disk may be copied already
                app.shot('copy')
            copy_done(app)
            check(app.text('.sb-line').rstrip().endswith('100%') or '100' in app.text('.sb-line'),
                  f'the badge shows the whole copy: {app.text(".sb-line")!r}')
            analysis(app)
            select_everything(app, len(files))
            dest = save_to(app, target)
            saved, report = save_and_report(app, dest)
        equal(common.device_writes(dev), before, 'no write reached the source device')
        equal(sha256(dev), want, 'the source device\'s bytes are unchanged')
    equal(sha256(src), want, 'the source image is unchanged')
    equal(os.path.getsize(image), size, 'the image has the disk\'s size')
    equal(sha256(image), want, 'the image equals the disk')
    equal(map_blocks(image, size), [(0, size, '+')], 'the map: every byte finished')
    want = tsk_files(src)
    equal(len(want), len(files), f'The Sleuth Kit reads every file of the disk: {[n for _, n, _ in want]}')
    same_contents(saved, [b for _, _, b in want], 'every file saved as icat reads it')
    for line in ('Recovery report', f'Image: {image}', f'Destination: {dest}'):
        check(line in report, f'the report has the line {line!r}: {report}')
    check(any(l.startswith(f'Files saved: {len(files)} ') for l in report), f'the report counts the files: {report}')


def merged(ranges):
    out = []
    for p, n in sorted(ranges):
        if out and out[-1][0] + out[-1][1] == p:
            out[-1] = (out[-1][0], out[-1][1] + n)
        else:
            out.append((p, n))
    return out


def probe_positions(size):
    span = max(size - MIB, 0)
    return sorted({span * k // 63 // 4096 * 4096 for k in range(64)})


def files_over(image, ranges):
    """The files of the FAT volume whose sectors, as The Sleuth Kit's istat lists them, touch
    any of the (start, length) byte ranges."""
    out = []
    for line in common.run('fls', '-r', '-p', image).stdout.decode().splitlines():
        kind, rest = line.split(' ', 1)
        if not kind.startswith('r/r') or rest.startswith('* '):
            continue
        inode, name = rest.split(':\t', 1)
        text = common.run('istat', image, inode).stdout.decode()
        sectors = [int(x) for x in text.split('Sectors:', 1)[1].split()] if 'Sectors:' in text else []
        if any(s * 512 < p + n and p < s * 512 + 512 for s in sectors for p, n in ranges):
            out.append(name)
    return sorted(out)


FAILING_FILES = 24


def failing_source(w):
    """A FAT32 disk of 66 MiB with files, and two bad areas: one under a probe point of the
    health check, one between two of them."""
    size = 66 * MIB
    src = os.path.join(w, 'failing.img')
    subprocess.run(['truncate', '-s', str(size), src], check=True)
    subprocess.run(['mkfs.vfat', '-F', '32', '-s', '1', '--invariant', src], check=True, capture_output=True)
    rnd = random.Random(21)
    payload = os.path.join(w, 'payload')
    for i in range(FAILING_FILES):
        with open(payload, 'wb') as f:
            f.write(rnd.randbytes(1_500_000))
        common.run('mcopy', '-i', src, payload, f'::photo{i:02d}.jpg')
    os.remove(payload)
    points = probe_positions(size)
    bad = [(points[10] + 4096, 512), (points[30] + MIB, 0x1000)]
    return src, size, bad


def failing():
    """The failing disk: its health, the alert, the lab screen and its report, then the fragile
    copy, paused and continued, whose map equals an uninterrupted copy's."""
    w = common.workdir()
    src, size, bad = failing_source(w)
    labdir = os.path.join(w, 'lab')
    os.mkdir(labdir)
    rules = [Rule.eio(s, n) for s, n in bad] + [Rule.slow(0, size, 3)]
    with FailingDisk(src, rules, loop=True) as disk, App('2-failing') as app:
        dev = disk.path
        choose_disk(app, dev)
        verdict(app, 'red')
        check('Physical fault' in app.text('.verdict-card .chip'), f'failing chip: {app.text(".verdict-card .chip")!r}')
        app.click('.screen-footer .btn-primary')
        app.wait('the alert', '!!document.querySelector(".alert-block")')
        check(app.js('return document.querySelector(".choice-card .btn-outline").disabled;'),
              'the fragile copy waits for the consent')
        app.shot('alert')
        app.click('.choice-card.recommended .btn-primary')
        app.wait('the lab screen', '!!document.querySelector(".lab-steps")')
        unwritable_report_folder(app, w)
        app.pick(labdir)
        app.click('.screen-footer .btn-primary')
        app.wait('the diagnosis report', '!!document.querySelector(".lab-saved")')
        report = app.text('.lab-saved .path-link')
        app.shot('lab')
        check(os.path.dirname(report) == labdir and os.path.isfile(report), f'the report file: {report}')
        if os.path.isfile(report):
            text = open(report, encoding='utf-8-sig').read()
            for line in ('Disk diagnosis report', f'Device: {dev}', 'Health: Physical fault',
                         'Points with errors: 1 / 64'):
                check(line in text.splitlines(), f'the report has the line {line!r}: {text!r}')
        # Back to the alert; the fragile copy after the consent.
        app.click('.screen-footer .footer-start .btn')
        app.wait('the alert again', '!!document.querySelector(".consent")')
        app.click('.consent')
        app.click('.choice-card .btn-outline')
        image = destination(app, w)
        check(app.present('.note-box'), 'the fragile note on the destination')
        app.click('.screen-footer .btn-primary')
        app.wait('the fragile copy', '!!document.querySelector(".copy-screen #map")')
        check(app.present('.eyebrow-chip'), 'the fragile chip')
        app.wait('some bytes copied', 'parseFloat(document.querySelector(".copy-pct")?.textContent ?? "0") >= 5', 60)
        app.shot('copy')
        app.click('.screen-footer .btn-outline')
        app.wait('the pause', 'document.querySelector("#screen-title")?.textContent === "Copy paused"', 30)
        paused = app.text('.copy-pct')
        app.shot('copy-paused')
        blocks = map_blocks(image, size)
        check(any(b[2] == '?' for b in blocks), f'the paused map leaves bytes untried: {blocks[:6]}')
        app.click('.screen-footer .btn-primary')
        app.wait('the copy going on', '!!document.querySelector(".screen-footer .btn-outline") || '
                 '!document.querySelector(".copy-screen")')
        if app.present('.copy-pct'):
            check(float(app.text('.copy-pct').rstrip('% ') or 0) >= float(paused.rstrip('% ') or 0),
                  f'the copy goes on from {paused}')
        copy_done(app, 180)
        analysis(app)
        note = app.text('.fs-selection .sel-note')
        m = re.search(r'(\d+) intact · (\d+) with faults', note)
        damaged = files_over(src, bad)
        equal(m and (int(m.group(1)), int(m.group(2))), (FAILING_FILES - len(damaged), len(damaged)),
              f'the files over the bad areas ({", ".join(damaged)}) are damaged: {note!r}')
        # Each of them found by its name shows the damaged mark.
        for name in damaged:
            app.type_into('.search-box input', name)
            app.wait(f'the search for {name}', 'document.querySelectorAll(".file-tile").length === 1 && '
                     f'document.querySelector(".file-tile .tile-name").textContent === {name!r}')
            check(app.present('.file-tile .status-damaged'), f'{name} is marked damaged: {app.text(".file-tile")!r}')
        app.shot('files-damaged')
        app.type_into('.search-box input', '')
        # Saved under their own names, the damaged files are named in the report file.
        select_everything(app, FAILING_FILES)
        target = os.path.join(w, 'saved')
        os.mkdir(target)
        saved, report = save_and_report(app, save_to(app, target))
        equal(len(saved), FAILING_FILES, 'every file saved, the damaged ones too')
        heading = [l for l in report if 'saved with faults' in l]
        check(len(heading) == 1 and heading[0].startswith(f'{len(damaged)} file'),
              f'the report counts the files saved with faults: {report}')
        for name in damaged:
            check(f'  {name} (Damaged)' in report, f'the report names {name} as damaged: {report}')
        check(app.text('.rp-metric:nth-child(2) .rp-metric-value') == str(len(damaged)),
              f'the card counts them: {app.text(".rp-metric:nth-child(2)")!r}')
        check('Dunmarrow report.txt' in app.text('.rp-metric:nth-child(2) .rp-metric-hint'),
              f'the card says where the list is: {app.text(".rp-metric:nth-child(2)")!r}')
        # The end screen names them too, so the user knows which photos to look at.
        named = app.js('return [...document.querySelectorAll(".rp-faulty li")].map(e => '
                       'e.textContent.replace(/[\\u2066-\\u2069]/g, ""));')
        equal(named, [f'{n} (Damaged)' for n in damaged][:5], 'the end screen names the damaged files')

        whole = os.path.join(w, 'whole.img')
        with common.DmCmd() as d:
            d.send('start_copy', {'source': dev, 'image': whole, 'fragile': True}, id=1)
            answer = d.until(lambda l: l.get('id') == 1, timeout=180)[-1]
            equal(answer.get('reply', {}).get('outcome'), 'completed', 'the uninterrupted copy')
            d.close()
    equal(common.mapfile_block_lines(image + '.map'), common.mapfile_block_lines(whole + '.map'),
          'the paused and continued map equals the uninterrupted one')
    # A fragile copy leaves the edges of a bad area unscraped: the areas not finished are the bad
    # areas, whatever state each of their blocks is left in.
    unfinished = [(p, n) for p, n, st in map_blocks(image, size) if st != '+']
    equal([(p, n, '-') for p, n in merged(unfinished)], [b for b in common.blocks_around(bad, size) if b[2] == '-'],
          'the map leaves exactly the bad areas unfinished')
    with open(src, 'rb') as f:
        source = f.read()
    common.image_matches_outside(image, source, size, bad, 'the continued image')


def unwritable_report_folder(app, w):
    """The diagnosis report into a folder that cannot be written: the screen says the folder is
    refused and offers another, and says nothing of the disk or of administrator rights. The
    folder is made immutable, which refuses even root (EPERM); a file system that knows no such
    flag skips this part."""
    locked = os.path.join(w, 'locked')
    os.mkdir(locked)
    if common.run('chattr', '+i', locked, check=False).returncode != 0:
        print(f'{app.journey}: no immutable folders here (chattr +i); the refused report folder is not tried')
        return
    try:
        app.pick(locked)
        app.click('.screen-footer .btn-primary')
        app.wait('the refused folder', '!!document.querySelector(".screen-content .erro-box")')
        said = app.text('.screen-content .erro-box')
        check(said.startswith('The system does not allow Dunmarrow to write in this folder. Choose another folder'),
              f'the lab screen names the folder: {said!r}')
        check('administrator' not in said and 'disk' not in said, f'and not the disk: {said!r}')
        check(not os.listdir(locked), f'nothing written into the locked folder: {os.listdir(locked)}')
        check(not app.js('return document.querySelector(".screen-footer .btn-primary").disabled;'),
              'another folder can be picked')
        app.shot('lab-folder-refused')
    finally:
        common.run('chattr', '-i', locked, check=False)


def unreadable():
    """A disk whose volume we cannot read (an ext4 disk picked by mistake): after the copy, "We
    found no files" with its format named and its files called probably intact, not a disk with
    no structure; a deep search that finds nothing either, then Back to the disk screen; the image
    and its map stay, and the same disk's destination offers that copy again."""
    w = common.workdir()
    src = os.path.join(w, 'ext4.img')
    common.run('truncate', '-s', '32M', src)
    common.run('mkfs.ext4', '-q', '-F', '-L', 'LINUX', src)
    with common.loop_device(src) as dev, App('6-unreadable') as app:
        choose_disk(app, dev)
        verdict(app, 'green')
        app.click('.screen-footer .btn-primary')
        image = destination(app, w)
        app.click('.screen-footer .btn-primary')
        copy_done(app)
        app.wait('the empty analysis', 'document.querySelector("#screen-title")?.textContent === "We found no files" && '
                 'document.querySelector(".footer-end .btn-primary")?.textContent === "Run a deep search"', 120)
        check(app.text(BACK) == 'Back', f'the analysis after a copy has Back: {app.text(".screen-footer")!r}')
        structure = app.text('.an-task:first-child .an-task-value')
        equal(structure, '1 partition (ext4)', 'the structure task names the partition it could not read')
        notes = app.text('.screen-content')
        check('This disk uses a format we cannot read (ext4)' in notes and 'not found' not in notes,
              f'a Linux disk is told as a format we cannot read: {notes!r}')
        app.shot('analysis-empty')
        app.click('.footer-end .btn-primary')
        app.wait('the deep search to find nothing', '(document.querySelector(".screen-content")?.textContent ?? "")'
                 '.includes("The deep search found no other files")', 120)
        equal(app.text('#screen-title'), 'We found no files', 'the title after the deep search')
        check(app.js('return document.querySelector(".footer-end .btn-primary").disabled;'), 'no files to see')
        check(app.text(BACK) == 'Back', f'Back after a deep search that found nothing: {app.text(".screen-footer")!r}')
        app.shot('analysis-deep-empty')
        app.click(BACK)
        app.wait('the disk screen', '!!document.querySelector(".disk-screen")')
        check(os.path.isfile(image) and os.path.isfile(image + '.map'), 'the image and its map stay')
        app.shot('disk-again')
        # The same disk again: its health stands without another probe, and the copy is offered.
        app.add_disk(dev)
        app.click(f'.disk-card[data-path="{dev}"]')
        app.click('.screen-footer .btn-primary')
        verdict(app, 'green')
        app.click('.screen-footer .btn-primary')
        again = destination(app, w)
        equal(again, image, 'the same image path')
        app.wait('the copy offered again', '(document.querySelector(".screen-content .note-box")?.textContent ?? "")'
                 '.includes("A complete copy of this disk is already here")', 30)
        app.shot('dest-copy-offered')


class PluggedDisk:
    """The failing disk behind a loop device the test names, so that the disk can go away and
    come back at the same path, as a disk plugged in again gets its old name."""

    def __init__(self, image, rules):
        self.image, self.rules, self.rig, self.dev = image, rules, None, None

    def plug(self):
        self.rig = FailingDisk(self.image, self.rules).__enter__()
        where = [self.dev] if self.dev else ['-f', '--show']
        r = common.run('losetup', '-r', '--direct-io=on', '-b', '512', *where, self.rig.path, check=False)
        if r.returncode != 0:
            self.rig.__exit__(None, None, None)
            raise RuntimeError(f'no loop device: {r.stderr.decode().strip()}')
        self.dev = self.dev or r.stdout.decode().strip()
        if shutil.which('udevadm'):
            common.run('udevadm', 'settle', check=False)
        return self.dev

    def unplug(self):
        self.rig.unplug()
        common.run('losetup', '-c', self.dev, check=False)

    def remove(self):
        if self.rig is not None:
            common.run('losetup', '-d', self.dev, check=False)
            self.rig.__exit__(None, None, None)
            self.rig = None


def unplugged():
    """The disk goes away during the copy: the screen says so and keeps what was copied; once
    the disk is back, Continue completes the copy."""
    w = common.workdir()
    size = 48 * MIB
    src = os.path.join(w, 'usb.img')
    source = random.Random(4).randbytes(size)
    with open(src, 'wb') as f:
        f.write(source)
    disk = PluggedDisk(src, [Rule.slow(0, size, 4)])
    try:
        dev = disk.plug()
        with App('4-unplugged') as app:
            choose_disk(app, dev)
            verdict(app, 'green')
            app.click('.screen-footer .btn-primary')
            image = destination(app, w)
            app.click('.screen-footer .btn-primary')
            app.wait('some bytes copied', 'parseFloat(document.querySelector(".copy-pct")?.textContent ?? "0") >= 10', 60)
            disk.unplug()
            app.wait('the lost disk on the screen',
                     'document.querySelector("#screen-title")?.textContent === "The disk stopped responding"', 60)
            check('What was copied so far is kept' in app.text('.copy-screen .erro-box'),
                  f'the screen says the copy is kept: {app.text(".copy-screen .erro-box")!r}')
            app.shot('copy-lost')
            blocks = map_blocks(image, size)
            done = [(p, n) for p, n, st in blocks if st == '+']
            check(sum(n for _, n in done) >= size // 10, f'the map keeps what was copied: {blocks[:6]}')
            with open(image, 'rb') as f:
                kept = f.read()
            check(all(kept[p:p + n] == source[p:p + n] for p, n in done), 'the bytes copied before are in the image')
            # Back at the same path: Continue carries on from the map.
            disk.remove()
            check(disk.plug() == dev, f'the disk is back at {dev}')
            app.click('.screen-footer .btn-primary')
            copy_done(app, 120)
        equal(sha256(image), hashlib.sha256(source).hexdigest(), 'the completed image equals the disk')
        equal(map_blocks(image, size), [(0, size, '+')], 'the completed map')
    finally:
        disk.remove()


def image_deep_search():
    """An image made earlier, opened from the disk screen: nothing but files over random filler,
    which only the deep search finds."""
    w = common.workdir()
    made = carve_files.make_files(os.path.join(w, 'files'), 0)
    data, placed = carve_files.place(made, 9)
    image = os.path.join(w, 'old card.img')
    with open(image, 'wb') as f:
        f.write(data)
    want = sha256(image)
    with App('3-image') as app:
        app.shot('disk')
        app.pick(image)
        app.click('.disk-help .link:last-of-type')
        app.wait('the analysis of the image', '!!document.querySelector(".an-tasks") && '
                 'document.querySelector(".footer-end .btn-primary")?.textContent === "Run a deep search"', 60)
        app.shot('analysis-empty')
        app.click('.footer-end .btn-primary')
        # A small image may be searched before the screen is looked at.
        app.wait('the deep search', '!!document.querySelector(".an-task.running") || '
                 'document.querySelector(".footer-end .btn-primary")?.textContent === "See the files"', 20)
        if app.present('.an-task.running'):
            app.shot('analysis-deep')
        app.wait('the deep search to finish', 'document.querySelector(".footer-end .btn-primary")?.textContent === '
                 '"See the files"', 120)
        found = int(re.search(r'\d+', app.text('#screen-title') or app.text('h1')).group(0))
        equal(found, len(placed), f'the deep search finds every file placed: {app.text("h1")!r}')
        app.shot('analysis-found')
        app.click('.footer-end .btn-primary')
        app.wait('the file browser', '!!document.querySelector(".tree-row")')
        app.shot('files')
        select_everything(app, len(placed))
        target = os.path.join(w, 'saved')
        os.mkdir(target)
        dest = save_to(app, target)
        saved, report = save_and_report(app, dest)
    equal(sha256(image), want, 'the image is unchanged')
    same_contents(saved, [data for _, _, data, _ in placed], 'every carved file saved whole')
    check(any(l.startswith(f'Files saved: {len(placed)} ') for l in report), f'the report counts the files: {report}')


def photo_card(w, name, photos, serial):
    """A FAT16 card image holding the photos {name: bytes} in DCIM."""
    image = os.path.join(w, name)
    common.run('truncate', '-s', '16M', image)
    common.run('mkfs.vfat', '-F', '16', '-i', serial, image)
    common.run('mmd', '-i', image, '::DCIM')
    for n, b in photos.items():
        src = os.path.join(w, n)
        with open(src, 'wb') as f:
            f.write(b)
        common.run('mcopy', '-i', image, src, '::DCIM/' + n)
        os.remove(src)
    return image


def two_images_one_day():
    """Two cards of one make saved the same day into one folder: the second card's save goes
    into a folder of its own, and both sets of photos are there byte for byte."""
    w = common.workdir()
    photo = lambda n, seed: bytes((i * seed + i // 5) & 0xFF for i in range(n))
    cards = [{'IMG_0001.JPG': photo(4000, 3), 'IMG_0002.JPG': photo(5000, 5), 'IMG_0003.JPG': photo(6000, 7)},
             {'IMG_0001.JPG': photo(4000, 11), 'IMG_0002.JPG': photo(7000, 13), 'IMG_0004.JPG': photo(3000, 17)}]
    images = [photo_card(w, f'card {i + 1}.img', c, serial) for i, (c, serial) in enumerate(zip(cards, ('1A2B3C4D', '5E6F7A8B')))]
    target = os.path.join(w, 'photos')
    os.mkdir(target)
    dests, saved = [], []
    for i, image in enumerate(images):
        with App(f'5-two-images-{i + 1}') as app:
            app.pick(image)
            app.click('.disk-help .link:last-of-type')
            app.wait('the analysis of the card', 'document.querySelector(".footer-end .btn-primary")?.textContent === '
                     '"See the files"', 60)
            app.click('.footer-end .btn-primary')
            app.wait('the file browser', '!!document.querySelector(".tree-row")')
            select_everything(app, len(cards[i]))
            dest = save_to(app, target)
            files, report = save_and_report(app, dest)
            check(any(l == f'Destination: {dest}' for l in report), f'the report names the folder of card {i + 1}: {report}')
        dests.append(dest)
        saved.append(files)
    equal(dests[0], target, 'the first card into the empty folder picked')
    check(dests[1] != target and os.path.dirname(dests[1]) == target,
          f'the second card into a folder of its own inside it: {dests[1]}')
    first = {k: v for k, v in saved[0].items()}
    same_contents(first, list(cards[0].values()), 'the first card byte for byte')
    same_contents(saved[1], list(cards[1].values()), 'the second card byte for byte')
    for n, b in cards[0].items():
        with open(os.path.join(target, 'DCIM', n), 'rb') as f:
            equal(f.read(), b, f'the first card\'s {n} is still there after the second save')


def small_volume(w, name, mib):
    """An ext4 file system of mib MiB in a file, to be mounted at w/name."""
    img = os.path.join(w, name + '.img')
    common.run('truncate', '-s', f'{mib}M', img)
    common.run('mkfs.ext4', '-q', '-F', '-m', '0', img)
    where = os.path.join(w, name)
    os.mkdir(where)
    return img, where


def fill(path):
    """Writes zeros to path until its file system has no room left."""
    chunk = bytes(MIB)
    with open(path, 'wb') as f:
        try:
            while True:
                f.write(chunk)
                f.flush()
        except OSError:
            pass
        try:
            os.fsync(f.fileno())
        except OSError:
            pass


def full_destination():
    """A folder too small for the disk cannot take the copy; one that fills during the copy stops
    it, and Back leads to the destination screen, where another place starts a new image."""
    w = common.workdir()
    size = 32 * MIB
    src = os.path.join(w, 'card.img')
    source = random.Random(5).randbytes(size)
    with open(src, 'wb') as f:
        f.write(source)
    tiny_img, tiny = small_volume(w, 'tiny', 16)
    roomy_img, roomy = small_volume(w, 'roomy', 48)
    with FailingDisk(src, [Rule.slow(0, size, 4)], loop=True) as disk, \
            common.loop_device(tiny_img) as tiny_dev, mounted(tiny_dev, tiny), \
            common.loop_device(roomy_img) as roomy_dev, mounted(roomy_dev, roomy), App('5-full') as app:
        choose_disk(app, disk.path)
        verdict(app, 'green')
        app.click('.screen-footer .btn-primary')
        app.wait('the destinations', '!!document.querySelector(".dest-more .link")')
        app.pick(tiny)
        app.click('.dest-more .link')
        row = f'.dest[data-path="{tiny}"]'
        app.wait('the small folder\'s row', f'!!document.querySelector({row!r})')
        equal(app.js('const r = document.querySelector(arguments[0]); return [r.getAttribute("aria-checked"), '
                     'r.getAttribute("aria-disabled")];', row), ['false', 'true'], 'the small folder is greyed, not chosen')
        check('not enough space' in app.text(row), f'the small folder says why: {app.text(row)!r}')
        check(not app.present('.route'), f'no route names the small folder: {app.text(".route")!r}')
        check(app.js('return document.querySelector(".screen-footer .btn-primary").disabled;'), 'Start is disabled')
        app.shot('dest-too-small')
        image = destination(app, roomy)
        app.click('.screen-footer .btn-primary')
        app.wait('some bytes copied', 'parseFloat(document.querySelector(".copy-pct")?.textContent ?? "0") >= 10', 60)
        # The rest of the volume goes to another file: the copy runs out of room.
        fill(os.path.join(roomy, 'filler'))
        app.wait('the full destination', 'document.querySelector("#screen-title")?.textContent === "The destination is full"', 60)
        app.shot('copy-full')
        app.click('.screen-footer .footer-start .btn')
        app.wait('the destination screen', '!!document.querySelector(".dest-more .link")')
        check(os.path.isfile(image) and os.path.isfile(image + '.map'), 'the image and its map stay')
        app.shot('dest-after-full')
        again = destination(app, w)
        equal(os.path.dirname(again), w, 'a new image in the other place')
        app.click('.screen-footer .btn-primary')
        copy_done(app, 180)
    equal(sha256(again), hashlib.sha256(source).hexdigest(), 'the new image equals the disk')
    equal(map_blocks(again, size), [(0, size, '+')], 'the new image\'s map')
    check(not [n for n in os.listdir(tiny) if n != 'lost+found'], f'nothing written to the small folder: {os.listdir(tiny)}')


JOURNEYS = {'healthy': healthy, 'failing': failing, 'image': image_deep_search, 'unplugged': unplugged,
            'full': full_destination, 'unreadable': unreadable, 'two-images': two_images_one_day,
            'user': lambda: as_user.journey(sys.modules[__name__]),
            'user-resume': lambda: as_user.resume_journey(sys.modules[__name__])}


def main():
    need_everything('mkfs.vfat', 'mcopy', 'mmls', 'icat', 'fusermount3', *multi_volume.TOOLS)
    need(os.path.exists(RIG), 'dm-failing-disk is not built')
    need(os.path.exists('/dev/fuse'), 'FUSE is not available')
    names = sys.argv[1:] or list(JOURNEYS)
    for name in names:
        start = time.monotonic()
        failed = common.failed
        try:
            JOURNEYS[name]()
        except (RuntimeError, TimeoutError, OSError) as e:
            check(False, f'{name}: {e}')
        print(f'journey {name}: {"passed" if common.failed == failed else "FAILED"} '
              f'in {time.monotonic() - start:.1f} s', flush=True)
    common.finish()


if __name__ == '__main__':
    main()
