// Every screen whole at the smallest and the usual window size, in Arabic, Japanese, English
// and technical mode, with eight disks and long names, against the demo backend: nothing
// scrolls sideways, the rail never scrolls, the footer keeps its actions and notes whole, and
// what the user needs next is in view. A picture of every screen in every look.
// Usage: node tests/browser/layout.mjs <dist folder> <output folder for screenshots>
// Exits 77 (skipped) when chromium is not installed.
import { startHarness } from "./harness.mjs";

const h = await startHarness(process.argv);
const { check, finish } = h;
const only = process.env.LAYOUT_ONLY ?? "";

const IMAGE = "/media/ana/Backup/cartao-nomes-longos.img";
// Five more disks through the page's test hook, named by long device paths: eight in all.
const EXTRA_DISKS = [
  "/dev/disk/by-id/usb-Verbatim_STORE_N_GO_Extra_Long_Product_Name_0123456789ABCDEF-0:0",
  "/dev/disk/by-id/ata-Samsung_SSD_870_EVO_2TB_S6PNNS0W123456X",
  "/dev/loop11",
  "/dev/disk/by-id/nvme-WD_BLACK_SN850X_4000GB_23103E800123_with_a_long_tail",
  "/dev/sdz",
];

const LOOKS = [
  { name: "en", lang: "en", tech: false },
  { name: "tech", lang: "en", tech: true },
  { name: "ar", lang: "ar", tech: false },
  { name: "ja", lang: "ja", tech: false },
];
const SIZES = [
  [1024, 560],
  [1280, 800],
];

/** What does not fit: sideways scrolling anywhere, a scrolling rail, footer content cut or outside. */
function faults(page) {
  return page.evaluate(() => {
    const found = [];
    const name = (e) => (typeof e.className === "string" && e.className ? "." + e.className.trim().split(/\s+/).join(".") : e.tagName.toLowerCase());
    const root = document.documentElement;
    if (root.scrollWidth > innerWidth) found.push(`the page is ${root.scrollWidth}px wide`);
    for (const e of document.querySelectorAll(".app, .app *")) {
      const cs = getComputedStyle(e);
      if ((cs.overflowX === "auto" || cs.overflowX === "scroll") && e.scrollWidth > e.clientWidth + 1) {
        found.push(`${name(e)} scrolls sideways (${e.scrollWidth} > ${e.clientWidth})`);
      }
    }
    const rail = document.querySelector(".rail");
    if (rail && rail.scrollHeight > rail.clientHeight + 1) found.push(`the rail scrolls (${rail.scrollHeight} > ${rail.clientHeight})`);
    const footer = document.querySelector(".screen-footer");
    if (!footer) found.push("no footer");
    else {
      const f = footer.getBoundingClientRect();
      if (f.bottom > innerHeight + 0.5) found.push("the footer is below the window");
      for (const e of footer.querySelectorAll("*")) {
        const b = e.getBoundingClientRect();
        if (b.width === 0 || getComputedStyle(e).visibility === "hidden") continue;
        if (b.left < f.left - 1 || b.right > f.right + 1 || b.top < f.top - 1 || b.bottom > f.bottom + 1) found.push(`${name(e)} sticks out of the footer`);
      }
      // Buttons and notes are read whole; only a path may be shortened.
      for (const e of footer.querySelectorAll(".btn, .footer-note, .footer-note span, .sel-note")) {
        if (e.scrollWidth > e.clientWidth + 1) found.push(`${name(e)} is cut (${e.textContent.slice(0, 40)})`);
      }
    }
    return found;
  });
}

/** The element's content inside its box, nothing of it cut. */
async function whole(page, css) {
  const cut = await page.$eval(css, (box) => {
    const r = box.getBoundingClientRect();
    return [box, ...box.querySelectorAll("*")]
      .filter((e) => {
        const b = e.getBoundingClientRect();
        return b.width > 0 && (b.left < r.left - 1 || b.right > r.right + 1 || b.bottom > r.bottom + 1 || e.scrollWidth > e.clientWidth + 1);
      })
      .map((e) => e.className || e.tagName);
  });
  return cut.map((c) => `${css}: ${c} is cut`);
}

/** Whether the element is inside the visible part of the screen's body, without scrolling. */
function inView(page, css) {
  return page.evaluate((s) => {
    const e = document.querySelector(s);
    const body = e?.closest(".screen-body, .fs-pane, .screen") ?? null;
    if (!e || !body) return false;
    const b = e.getBoundingClientRect();
    const v = body.getBoundingClientRect();
    return b.top >= v.top - 1 && b.bottom <= v.bottom + 1 && b.left >= v.left - 1 && b.right <= v.right + 1;
  }, css);
}

async function road(look, width, height) {
  const L = `${look.name} ${width}x${height}`;
  const open = () =>
    h.openPage({
      lang: look.lang,
      theme: "light",
      width,
      height,
      locale: "en-US",
      init: `window.__qzPick = ${JSON.stringify(IMAGE)}; window.__qzDemoTick = 3;`,
    });
  let { context, page } = await open();
  const picture = (what) => h.shot(page, `layout-${look.name}-${width}-${what}`);
  const screen = async (what, extra = []) => {
    await page.waitForTimeout(350); // past the entry animation
    const bad = [...(await faults(page)), ...extra];
    check(bad.length === 0, `${L} ${what}: ${bad.join("; ") || "whole"}`);
    await picture(what);
  };
  const primary = ".screen-footer .footer-end .btn-primary";

  if (look.tech) await page.click(".mode-switch button:nth-child(2)");
  await page.waitForSelector(".disk-card");
  for (const d of EXTRA_DISKS) await page.evaluate((p) => window.dispatchEvent(new CustomEvent("qz-disk", { detail: p })), d);
  await page.waitForFunction(() => document.querySelectorAll(".disk-card").length === 8);
  await page.click('.disk-card[data-path="/dev/mmcblk0"]');
  await screen("disk", (await inView(page, ".disk-help .link:last-of-type")) ? [] : ["the image link is out of view"]);

  // The failing disk's road: health, alert, lab, and on to the copy.
  await page.click(primary);
  await page.waitForSelector(".verdict-card", { timeout: 20_000 });
  await screen("health");
  await page.click(primary);
  await page.waitForSelector(".choice-card");
  await screen("alert");
  await page.click(".choice-card.recommended .btn-primary");
  await page.waitForSelector(".lab-screen, .screen-footer .btn-primary");
  await screen("lab");
  await page.click(".screen-footer .footer-start .btn");
  await page.click(".consent");
  await page.click(".choice-card .btn-outline");
  await page.waitForSelector(".dest");
  await screen("dest");
  await page.click(primary);
  await page.waitForSelector(".copy-screen");
  await screen("copy");
  await page.waitForSelector(".an-offer", { timeout: 30_000 });
  await screen("analysis");
  await context.close();

  // From an image with long names: the analysis, the files, saving and the report.
  ({ context, page } = await open());
  if (look.tech) await page.click(".mode-switch button:nth-child(2)");
  await page.waitForSelector(".disk-card");
  await page.click(".disk-help .link:last-of-type");
  await page.waitForSelector(".an-offer", { timeout: 30_000 });
  await page.$eval(".an-offer", (e) => e.scrollIntoView({ block: "nearest" }));
  await screen("analysis-image", await whole(page, ".an-offer"));
  const dots = await page.$$eval(".step", (s) => s.map((x) => [x.className, getComputedStyle(x.querySelector(".dot")).backgroundColor]));
  check(dots[1][0].includes("skipped") && dots[2][0].includes("skipped") && dots[1][1] !== dots[0][1], `${L}: skipped steps are drawn apart from done ones`);

  // The files: long folder names, a search that finds nothing, the list with a search.
  await page.click(primary);
  await page.waitForSelector(".tile");
  await screen("files");
  await page.click('.folder-tile:has-text("Documentos") .tile-open');
  await page.waitForSelector('.folder-tile:has-text("Albuquerque")');
  await page.click('.folder-tile:has-text("Albuquerque") .tile-open');
  await page.waitForSelector('.folder-tile:has-text("Coreia") , .folder-tile:has-text("2019")');
  await page.click(".folder-tile .tile-open");
  await page.waitForSelector(".file-tile");
  await page.click(".file-tile");
  const last = await page.evaluate(() => {
    const b = document.querySelector(".trail-path [aria-current]");
    return b ? { whole: b.scrollWidth <= b.clientWidth + 1, text: b.textContent } : null;
  });
  check(last?.whole === true && last.text.includes("2019"), `${L}: the open folder's name is whole in the path (${last?.text})`);
  const tree = await page.evaluate(() =>
    [...document.querySelectorAll(".tree-count")].every((c) => {
      const b = c.getBoundingClientRect();
      const t = document.querySelector(".fs-tree").getBoundingClientRect();
      return b.right <= t.right + 1 && b.left >= t.left - 1;
    }),
  );
  check(tree, `${L}: the tree shows every count`);
  const stacked = await page.evaluate(() => {
    const r = (s) => document.querySelector(s).getBoundingClientRect();
    return r(".fs-toolbar").bottom <= r(".trail").top + 1 && r(".trail-path").bottom <= r(".trail").bottom + 1;
  });
  check(stacked, `${L}: the path sits under the toolbar, whole`);
  await screen("files-deep");
  await page.click(".view-btn:nth-child(2)");
  await page.fill(".search-box input", "jpg");
  await page.waitForSelector(".list-space .list-row.with-folder .c-folder");
  const nameCol = await page.$eval(".list-space .list-row .c-name", (e) => e.getBoundingClientRect().width);
  check(nameCol >= 160, `${L}: the name column keeps room while searching (${Math.round(nameCol)} px)`);
  await screen("files-search");
  await page.fill(".search-box input", "zzzz");
  await page.waitForSelector(".fs-empty");
  await screen("files-nothing");
  await page.click(".fs-empty .btn");
  await page.waitForFunction(() => document.querySelector(".tree-row.current")?.getAttribute("aria-level") === "1");
  await page.fill(".search-box input", "");
  await page.waitForSelector(".list-space .list-row");

  // Saving and the report.
  await page.click(primary);
  await page.waitForSelector(".screen-footer");
  await page.waitForTimeout(300);
  await screen("save-destination");
  await page.click(primary);
  await page.waitForFunction(() => /relatorio|report/i.test(document.querySelector(".screen")?.className + " " + document.querySelector(".eyebrow")?.textContent) || !!document.querySelector(".report-screen"), null, { timeout: 30_000 }).catch(() => undefined);
  await screen("report");
  await context.close();
}

for (const look of LOOKS) {
  for (const [w, hgt] of SIZES) {
    if (only && !`${look.name}-${w}`.includes(only)) continue;
    await road(look, w, hgt);
  }
}
await finish();
