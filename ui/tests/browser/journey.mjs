// The road from the analysis to the report in Debian's chromium against the built page and
// the demo backend: analysis, deep search, browsing, search, previews, selection, a save that
// fills its destination, is paused and continued, the report and a new start. Screenshots of
// every screen in light, dark and Arabic (and the busiest at 1024x560), and a scroll through
// a folder of 100,000 photos watched for long tasks.
// Usage: node tests/browser/journey.mjs <dist folder> <output folder for screenshots>
// Exits 77 (skipped) when chromium is not installed.
import { startHarness } from "./harness.mjs";

const h = await startHarness(process.argv);
const { check, axe, finish } = h;
const only = process.env.JOURNEY_ONLY ?? "";

/** The demo backend's file picker answers with pick. */
const openPage = ({ lang = "en", theme = "light", width = 1280, height = 800, pick }) =>
  h.openPage({ lang, theme, width, height, locale: "en-US", init: `window.__qzPick = ${JSON.stringify(pick ?? null)};` });
const becomes = (page, fn, arg, timeout = 8_000) => h.becomes(page, fn, arg, timeout);
const shot = (page, name) => h.shot(page, `journey-${name}`);

/** Nothing sticks out of the window, and the footer with its actions stays in view. */
async function fits(page, label, width, height) {
  const m = await page.evaluate(() => {
    const r = (s) => document.querySelector(s)?.getBoundingClientRect() ?? null;
    const overflowX = [...document.querySelectorAll(".screen *")].filter((e) => {
      const b = e.getBoundingClientRect();
      return b.width > 0 && (b.right > window.innerWidth + 1 || b.left < -1);
    }).length;
    return { footer: r(".screen-footer"), overflowX, scrollW: document.documentElement.scrollWidth };
  });
  check(m.footer && m.footer.bottom <= height + 0.5, `${label}: footer inside the window`);
  check(m.scrollW <= width && m.overflowX === 0, `${label}: nothing sticks out sideways (${m.overflowX})`);
}

async function journey({ name, lang, theme, width = 1280, height = 800, full = true }) {
  const { context, page } = await openPage({ lang, theme, width, height, pick: "/media/ana/Backup/cartao.img" });
  const L = `${name}`;
  // From an image straight to the analysis.
  await page.click(".disk-help .link >> nth=1");
  await page.waitForSelector(".an-task.running");
  await shot(page, `${L}-analysis-running`);
  await page.waitForSelector(".an-offer", { timeout: 15_000 });
  await fits(page, `${L} analysis`, width, height);
  await shot(page, `${L}-analysis-done`);
  if (name === "light" || name === "dark") await axe(page, `${L} analysis`);

  // The deep search: its bar never moves back; stopping keeps what was found.
  await page.evaluate(() => {
    window.__bar = [];
    window.__barTimer = setInterval(() => {
      const b = document.querySelector(".an-bar");
      if (b) window.__bar.push(Number(b.getAttribute("aria-valuenow")));
    }, 20);
  });
  await page.click(".an-offer .btn");
  await page.waitForSelector(".an-task:nth-child(4).running", { timeout: 10_000 });
  await page.waitForTimeout(700);
  await shot(page, `${L}-analysis-deep`);
  await page.click(".footer-end .btn-outline");
  await page.waitForSelector(".footer-end .btn-primary", { timeout: 10_000 });
  const bar = await page.evaluate(() => (clearInterval(window.__barTimer), window.__bar));
  check(bar.length > 5 && bar.some((v) => v < 100) && bar.every((v, i) => i === 0 || v >= bar[i - 1] || bar[i - 1] === 100), `${L}: the deep search's bar never moves back (${bar.join(",")})`);
  await shot(page, `${L}-analysis-stopped`);

  // The browser: roots, then the photos with their previews.
  await page.click(".footer-end .btn-primary");
  await page.waitForSelector(".tree-row");
  await page.waitForSelector(".tile");
  const roots = await page.$$eval('.tree-row[aria-level="1"] .tree-name', (e) => e.map((x) => x.textContent));
  check(roots.length === 2, `${L}: two roots after a deep search that found files (${roots.join(" | ")})`);
  await shot(page, `${L}-files`);
  await fits(page, `${L} files`, width, height);
  if (name === "light") {
    // The deleted-files folder goes by its role: after a switch of language it shows that
    // language's name with the bin, and the analysis's name again after the switch back.
    const binRows = (want) =>
      becomes(page, (w) => {
        const rows = [...document.querySelectorAll('.tree-row[aria-level="2"]')].filter((r) => r.querySelector(".lucide-trash-2, .lucide-trash2"));
        return rows.length === 1 && rows[0].querySelector(".tree-name").textContent === w;
      }, want);
    check(await binRows("Deleted"), `${L}: the deleted-files folder with its bin`);
    await page.selectOption(".tb-lang select", "ja");
    check(await binRows("削除されたファイル"), `${L}: the deleted-files folder by its role in Japanese`);
    const rootNames = await page.$$eval('.tree-row[aria-level="1"] .tree-name', (e) => e.map((x) => x.textContent.replace(/[\u2066-\u2069\u200f]/g, "")));
    check(rootNames.join(" | ") === "ディスクイメージ · FAT32 | 中身から見つかったファイル", `${L}: the roots' names follow the language (${rootNames.join(" | ")})`);
    await shot(page, `${L}-files-ja`);
    await page.selectOption(".tb-lang select", "en");
    check(await binRows("Deleted"), `${L}: and again in English`);
  }
  await page.click('.tree-row[aria-level="2"]:has-text("DCIM")');
  await page.waitForSelector('.tree-row[aria-level="3"]');
  await page.click('.tree-row[aria-level="3"]');
  check(await becomes(page, () => document.querySelectorAll(".file-tile img").length >= 2), `${L}: photo tiles show previews`);
  const src = await page.getAttribute(".file-tile img", "src");
  check(src?.startsWith("data:image/"), `${L}: a preview is shown as the backend sent it (${src?.slice(0, 24)})`);
  // Selecting: a tile, then everything in the folder.
  await page.click(".file-tile");
  check(await becomes(page, () => document.querySelector(".fs-selection b")?.textContent === "1"), `${L}: a click selects a file`);
  await page.click(".trail-end .link");
  check(await becomes(page, () => document.querySelector(".fs-selection b")?.textContent === "2"), `${L}: select all selects the folder`);
  await shot(page, `${L}-files-photos`);
  if (name === "light" || name === "dark") await axe(page, `${L} files`);
  // Search from the first root, in the list.
  await page.click(".tree-row[aria-level='1']");
  await page.waitForSelector(".folder-tile");
  await page.fill(".search-box input", "o");
  check(await becomes(page, () => /^\u2068?[1-9]/.test(document.querySelector(".trail-end .muted")?.textContent ?? "")), `${L}: search shows results`);
  await page.click(".view-btn:nth-child(2)");
  await page.waitForSelector(".list-space .list-row.with-folder .c-folder");
  await shot(page, `${L}-files-search-list`);
  await page.fill(".search-box input", "");
  await page.waitForSelector(".folder-row");
  // A folder's check box selects the files below it.
  await page.click('.folder-row:has-text("Documentos") .c-check [role=checkbox]');
  check(await becomes(page, () => Number(document.querySelector(".fs-selection b")?.textContent) === 4), `${L}: a folder's check box selects its files`);
  await page.click(".kind-chip:nth-child(3)");
  await shot(page, `${L}-files-list`);
  if (name === "light") await axe(page, `${L} files list`);
  await page.click(".kind-chip:nth-child(1)");

  // Where to save: the default is the first volume with room.
  await page.click(".footer-end .btn-primary");
  await page.waitForSelector(".dest");
  check(await becomes(page, () => document.querySelector(".dest.checked")?.dataset.path === "/"), `${L}: the first volume with room is chosen`);
  const path = await page.textContent(".path-value");
  check(/^\/(Recovered by Dunmarrow|Recuperados|[^/]+)\/.+ \d{4}-\d{2}-\d{2}$/.test(path ?? ""), `${L}: a dated folder under the product's folder (${path})`);
  await shot(page, `${L}-savedest`);
  if (name === "light") await axe(page, `${L} save destination`);
  await fits(page, `${L} save destination`, width, height);

  if (full) {
    // A destination that fills up, then back to another.
    await page.click('.dest[data-path="/media/ana/PENDRIVE"]');
    await page.click(".footer-end .btn-primary");
    await page.waitForSelector(".erro-box", { timeout: 15_000 });
    await shot(page, `${L}-saving-full`);
    await page.click(".footer-start .btn");
    await page.waitForSelector(".dest");
    await page.click('.dest[data-path="/"]');
  }
  await page.click(".footer-end .btn-primary");
  await page.waitForSelector(".sv-recent li", { timeout: 10_000 });
  await shot(page, `${L}-saving`);
  await fits(page, `${L} saving`, width, height);
  await page.click(".footer-end .btn-outline");
  await page.waitForSelector(".footer-end .btn-primary", { timeout: 10_000 });
  await shot(page, `${L}-saving-paused`);
  if (name === "light") await axe(page, `${L} saving`);
  await page.click(".footer-end .btn-primary");
  await page.waitForSelector(".rp-hero", { timeout: 30_000 });
  await shot(page, `${L}-report`);
  if (name === "light" || name === "dark") await axe(page, `${L} report`);
  await fits(page, `${L} report`, width, height);
  check((await page.textContent(".rp-item:last-child .link")) !== null, `${L}: the report links the written report`);
  // A damaged photo saved and a file not written: the card counts both and names the report file.
  const faults = await page.$$eval(".rp-metric", (m) => [m[1].querySelector(".rp-metric-value").textContent, m[1].querySelector(".rp-metric-hint").textContent]);
  check(faults[0] === "2" && /\.txt/.test(faults[1]), `${L}: the faults card points to the report file (${faults.join(" · ")})`);
  // The file not written is told with why, beside the count.
  await page.locator(".erro-box").scrollIntoViewIfNeeded();
  await shot(page, `${L}-report-failed`);
  const why = await page.$$eval(".erro-box .erro-motivo", (e) => e.map((x) => x.textContent));
  check(why.length === 1 && /refuses this name/.test(why[0]), `${L}: the report screen says why the file failed (${why.join(" · ")})`);
  // A new recovery starts at the disk screen with an empty record.
  await page.click(".footer-start .btn");
  check(await becomes(page, () => !document.querySelector(".sb-name") && document.querySelector(".step.current")), `${L}: start over returns to the first step`);
  await context.close();
}

// A formatted card opened as an image: the volume is there and lists nothing. The screen says
// so, without the red box of a disk whose structure was not found, and offers the deep search.
for (const look of [{ lang: "en", theme: "light" }, { lang: "ja", theme: "dark", width: 1024, height: 560 }]) {
  if (only && only !== "empty") break;
  const { context, page } = await openPage({ ...look, pick: "/media/ana/Backup/cartao-formatado.img" });
  const L = `empty-${look.lang}`;
  await page.click(".disk-help .link >> nth=1");
  check(await becomes(page, () => !!document.querySelector(".an-tasks .an-task.done") && !!document.querySelector(".notice-warn"), null, 15_000), `${L}: the analysis ends`);
  check((await page.$(".erro-box")) === null, `${L}: no red box while a volume was read`);
  check((await page.$(".footer-note")) === null, `${L}: no word of an original disk`);
  await fits(page, `${L} analysis`, look.width ?? 1280, look.height ?? 800);
  await shot(page, `${L}-analysis`);
  if (look.lang === "en") await axe(page, `${L} analysis`);
  await context.close();
}

const runs = [
  { name: "light", lang: "en", theme: "light" },
  { name: "dark", lang: "pt-BR", theme: "dark" },
  { name: "ar", lang: "ar", theme: "light" },
  { name: "small", lang: "en", theme: "dark", width: 1024, height: 560, full: false },
];
for (const r of runs) if (!only || only === r.name) await journey(r);

// A folder of 100,000 photos: Show more reaches its end and the list is windowed. How long the page's
// tasks take while it scrolls is measured by bench/thumbnail_memory.py, not here: a busy machine
// makes any task long.
if (!only || only === "big") {
  const { context, page } = await openPage({ pick: "/media/ana/Backup/camera-100000-fotos.img" });
  await page.click(".disk-help .link >> nth=1");
  await page.waitForSelector(".an-offer", { timeout: 20_000 });
  await page.click(".footer-end .btn-primary");
  await page.waitForSelector('.tree-row[aria-level="2"]');
  await page.click('.tree-row[aria-level="2"]:has-text("DCIM")');
  await page.waitForSelector('.tree-row[aria-level="3"]:has-text("Camera")');
  await page.click('.tree-row[aria-level="3"]:has-text("Camera")');
  await page.waitForSelector(".more-row .btn");
  /** Presses "Show more" until it goes or `times` presses; each asks for the next 600 photos only. */
  async function showMore(times) {
    let presses = 0;
    while ((await page.$(".more-row .btn")) !== null && presses < times) {
      const before = await page.evaluate(() => document.querySelector(".grid-space").style.height);
      await page.click(".more-row .btn");
      await page.waitForFunction((h) => document.querySelector(".grid-space").style.height !== h, before, { timeout: 10_000 });
      presses++;
    }
    return presses;
  }
  await showMore(15);
  const total = await page.evaluate(() => document.querySelector(".grid-space")?.style.height);
  const tiles = await page.$$eval(".file-tile", (t) => t.length);
  check(tiles < 200, `big folder: only the tiles near the view exist (${tiles}, space ${total})`);
  const box = await page.locator(".fs-scroll").boundingBox();
  const centre = () => page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  /** One pass down through the folder in one view: where it ended and how many rows exist. */
  async function pass(view, step) {
    await page.click(view === "grid" ? ".view-btn:nth-child(1)" : ".view-btn:nth-child(2)"); // a new view starts at the top
    await page.waitForSelector(view === "grid" ? ".file-tile" : ".list-space .list-row");
    await centre(); // the click moved the pointer away
    await page.waitForTimeout(300);
    for (let i = 0; i < 60; i++) {
      await page.mouse.wheel(0, step);
      await page.waitForTimeout(16);
    }
    await page.waitForTimeout(300);
    const at = await page.evaluate(() => [
      document.querySelector(".fs-scroll").scrollTop,
      document.querySelectorAll(".file-tile, .list-space .list-row").length,
      document.querySelector(".file-tile .tile-name, .list-space .list-row .c-name")?.textContent,
    ]);
    return at;
  }
  for (const [view, step] of [["grid", 900], ["list", 1200]]) {
    const at = await pass(view, step);
    check(at[0] > 20_000 && at[1] > 5 && at[1] < 80 && !/000001/.test(at[2]), `big folder: the ${view} scrolled with only what is in view (${at.join(" ")})`);
  }
  // On to the folder's end, in the grid.
  await page.click(".view-btn:nth-child(1)");
  await page.waitForSelector(".file-tile");
  const presses = await showMore(200);
  await page.evaluate(() => (document.querySelector(".fs-scroll").scrollTop = 1e9));
  const lastName = await becomes(page, () => [...document.querySelectorAll(".file-tile .tile-name")].pop()?.textContent === "IMG_100000.JPG");
  check(presses === 151 && lastName, `big folder: 166 presses of Show more in all reach the last photo (${presses} after the first 15)`);
  // The tree's count comes from a listing of its own.
  const count = await page.$eval('.tree-row[aria-level="3"]:has(.tree-name:text-is("Camera")) .tree-count', (e) => e.textContent).catch(() => null);
  check(count === "100,000", `big folder: the tree counts its photos (${count})`);
  // Select all on the whole folder: applied to the 100,000 photos held, only the counts asked again.
  /** The folder's Select all link says `word` and every file shown is checked as `on`. */
  const folderIs = (page, word, on) =>
    becomes(
      page,
      ([w, o]) =>
        document.querySelector(".trail-end .link")?.textContent === w &&
        [...document.querySelectorAll(".file-tile")].every((t) => t.getAttribute("aria-checked") === String(o)),
      [word, on],
      20_000,
    );
  if ((await page.textContent(".trail-end .link")) === "Deselect all") {
    await page.click(".trail-end .link");
    check(await folderIs(page, "Select all", false), "big folder: Deselect all clears the tiles shown");
  }
  await page.click(".trail-end .link");
  const all =
    (await folderIs(page, "Deselect all", true)) &&
    Number((await page.textContent(".sel-count .num")).replace(/\D/g, "")) >= 100_000;
  check(all, "big folder: Select all selects its 100,000 photos, the tiles shown included");
  await shot(page, "big-folder-end");
  await context.close();
}

await finish();
