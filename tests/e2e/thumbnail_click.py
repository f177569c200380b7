# timeout: 300
"""A press on a photo tile, in the real window, whose thumbnail arrives before the release: the
tile is selected all the same. WebKit fires no click when the element under the press (the
placeholder) is gone by the release, so this is the window's own behaviour, not the page test's.
The card holds large photos without EXIF thumbnails, so each thumbnail takes the backend a
while and the press can land before it. Skipped (77) without Xvfb, WebKitWebDriver or
mkfs.exfat."""
import io
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'fixtures'))
from driver import App, common, need, wt
import exfat_builder
from common import check

for tool in ('Xvfb', 'openbox', 'WebKitWebDriver', 'mkfs.exfat'):
    need(shutil.which(tool) is not None, f'{tool} is missing')
need(os.path.exists(wt.PROGRAM), f'{wt.PROGRAM} is not built')
from PIL import Image  # noqa: E402

w = common.workdir()
photo = io.BytesIO()
Image.blend(Image.new('RGB', (6000, 4000), (90, 140, 60)), Image.effect_noise((6000, 4000), 40).convert('RGB'),
            0.2).save(photo, 'JPEG', quality=90)
card = os.path.join(w, 'card.img')
exfat_builder.make_volume(card, 64, cluster=4096)
exfat_builder.add_folder(card, 'DCIM', [(f'IMG_{i:04d}.JPG', photo.getvalue()) for i in range(40)])

# The tile's index, for the first tile in view still showing its placeholder.
WAITING = '''
const sc = document.querySelector(".fs-scroll");
const r = sc.getBoundingClientRect();
const t = [...document.querySelectorAll(".file-tile")].find((t) => {
  const b = t.getBoundingClientRect();
  return b.top >= r.top && b.bottom <= r.bottom && t.querySelector(".tile-kind");
});
return t ? t.dataset.index : null;
'''

with App('thumbnail-click') as app:
    win = app.window
    app.pick(card)
    app.wait('the disk screen', '!!document.querySelector(".disk-help .link:last-of-type")', 60)
    app.js('document.querySelector(".disk-help .link:last-of-type").click();')  # "open an image"
    app.wait('the analysis', 'document.querySelector(".footer-end .btn-primary")?.textContent === "See the files"', 300)
    app.click('.footer-end .btn-primary')
    app.wait('the folder', '!!document.querySelector(\'.tree-row[aria-level="2"]\')', 60)
    app.click('.tree-row[aria-level="2"]')
    app.wait('the photo tiles', '!!document.querySelector(".file-tile")', 60)
    tried = 0
    pressed_before = 0
    for attempt in range(8):
        index = app.js(WAITING)
        if index is None:  # every tile in view has its picture: the next screen's have not
            app.js('const sc = document.querySelector(".fs-scroll"); sc.scrollTop += sc.clientHeight;')
            time.sleep(0.05)
            index = app.js(WAITING)
            if index is None:
                continue
        tile = f'.file-tile[data-index="{index}"]'
        found = win.call('POST', f'/session/{win.session}/elements', {'using': 'css selector', 'value': tile + ' .tile-kind'})
        if not found:
            continue
        origin = found[0]  # the driver's own reference to the element
        before = app.js(f'return document.querySelector(\'{tile}\').getAttribute("aria-checked");')
        count = int(app.text('.fs-selection b').replace(',', ''))
        win.call('POST', f'/session/{win.session}/actions', {'actions': [{
            'type': 'pointer', 'id': 'mouse', 'parameters': {'pointerType': 'mouse'},
            'actions': [{'type': 'pointerMove', 'origin': origin, 'x': 0, 'y': 0}, {'type': 'pointerDown', 'button': 0}]}]})
        arrived = app.js(f'return !document.querySelector(\'{tile} .tile-kind\');')
        if arrived:  # the picture came before the press: not the case asked about
            win.call('POST', f'/session/{win.session}/actions', {'actions': [{
                'type': 'pointer', 'id': 'mouse', 'parameters': {'pointerType': 'mouse'},
                'actions': [{'type': 'pointerUp', 'button': 0}]}]})
            pressed_before += 1
            app.wait('the tile flipped', f'document.querySelector(\'{tile}\').getAttribute("aria-checked") !== "{before}"')
            app.click(tile)  # back as it was
            app.wait('the tile back', f'document.querySelector(\'{tile}\').getAttribute("aria-checked") === "{before}"')
            continue
        app.wait('the thumbnail to replace the placeholder under the pressed button',
                 f'!!document.querySelector(\'{tile} img\')', 30)
        win.call('POST', f'/session/{win.session}/actions', {'actions': [{
            'type': 'pointer', 'id': 'mouse', 'parameters': {'pointerType': 'mouse'},
            'actions': [{'type': 'pointerUp', 'button': 0}]}]})
        time.sleep(0.3)
        checked = app.js(f'return document.querySelector(\'{tile}\').getAttribute("aria-checked");')
        check(checked != before, f'the tile pressed before its thumbnail came and released after flipped '
                                 f'(from {before} to {checked})')
        want = count + (1 if before == 'false' else -1)
        app.wait('the selection counted', f'document.querySelector(".fs-selection b").textContent === "{want}"', 10)
        check(True, 'counted once')
        tried += 1
        break
    check(tried == 1, f'a press landed before a thumbnail came ({pressed_before} came first)')
    app.shot('selected')
common.finish()
