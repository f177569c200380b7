// Arabic and Japanese as their readers see them, in Debian's chromium against the demo backend:
// numbers with units and names that keep their order right to left, and Japanese lines that
// end between phrases, never inside a word. Every screen on the way is pictured.
// Usage: node tests/browser/languages.mjs <dist folder> <output folder for screenshots>
// Exits 77 (skipped) when chromium is not installed.
import { startHarness } from "./harness.mjs";

const h = await startHarness(process.argv);
const { check, finish } = h;
const shot = (page, name) => h.shot(page, `lang-${name}`);
const openPage = (lang, width, height) =>
  h.openPage({ lang, width, height, locale: "en-US", init: `window.__qzPick = "/media/ana/Backup/cartao.img";` });

/**
 * Where lines start inside the screen's texts with a Japanese letter on both sides of the
 * break and no phrase mark before it: each such place is a word cut in two.
 */
async function wordsCut(page) {
  return page.evaluate(() => {
    const JA = /[\u3041-\u30ff\u3400-\u9fff]/;
    const cuts = [];
    const walker = document.createTreeWalker(document.querySelector(".screen") ?? document.body, NodeFilter.SHOW_TEXT);
    const range = document.createRange();
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (node.parentElement.closest("bdi, .mono, .ltr")) continue;
      const text = node.data;
      let top = null;
      for (let i = 0; i < text.length; i++) {
        range.setStart(node, i);
        range.setEnd(node, i + 1);
        const rect = range.getClientRects()[0];
        if (!rect) continue;
        if (top !== null && rect.top > top + 4 && i > 0) {
          const before = text[i - 1];
          if (JA.test(before) && JA.test(text[i])) cuts.push(text.slice(Math.max(0, i - 6), i) + "|" + text.slice(i, i + 6));
        }
        top = rect.top;
      }
    }
    return cuts;
  });
}

/** The page never scrolls sideways. */
async function noSideways(page, label, width) {
  const w = await page.evaluate(() => document.documentElement.scrollWidth);
  check(w <= width, `${label}: no sideways scroll (${w})`);
}

async function japanese(width, height) {
  const L = `ja-${width}x${height}`;
  const { context, page } = await openPage("ja", width, height);
  await page.waitForSelector(".disk-card");
  await shot(page, `${L}-disk`);
  check((await wordsCut(page)).length === 0, `${L} disk: no word cut at a line end (${(await wordsCut(page)).join(", ")})`);
  await page.click(".disk-help .link >> nth=1");
  await page.waitForSelector(".an-offer", { timeout: 15_000 });
  const offer = (await page.textContent(".an-offer")) ?? "";
  check(offer.includes("ディープスキャン") && !offer.includes("詳細検索"), `${L}: the deep search has its one name (${offer.slice(0, 40)})`);
  await shot(page, `${L}-analysis`);
  check((await wordsCut(page)).length === 0, `${L} analysis: no word cut at a line end (${(await wordsCut(page)).join(", ")})`);
  await noSideways(page, `${L} analysis`, width);
  await page.click(".footer-end .btn-primary");
  await page.waitForSelector(".tile");
  await shot(page, `${L}-files`);
  check((await wordsCut(page)).length === 0, `${L} files: no word cut at a line end (${(await wordsCut(page)).join(", ")})`);
  await page.click(".file-tile, .folder-tile");
  await page.click(".trail-end .link");
  await page.waitForFunction(() => Number(document.querySelector(".fs-selection b")?.textContent) > 0);
  await page.click(".footer-end .btn-primary");
  await page.waitForSelector(".dest");
  await shot(page, `${L}-savedest`);
  check((await wordsCut(page)).length === 0, `${L} save destination: no word cut at a line end (${(await wordsCut(page)).join(", ")})`);
  await page.click(".footer-end .btn-primary");
  await page.waitForSelector(".rp-hero", { timeout: 30_000 });
  await shot(page, `${L}-report`);
  check((await wordsCut(page)).length === 0, `${L} report: no word cut at a line end (${(await wordsCut(page)).join(", ")})`);
  await noSideways(page, `${L} report`, width);
  await context.close();
}

async function arabic(width, height) {
  const L = `ar-${width}x${height}`;
  const { context, page } = await openPage("ar", width, height);
  // A disk whose own record has a temperature: the sign stays with its unit.
  await page.waitForSelector(".disk-card");
  await page.click('.disk-card[data-path="/dev/sdc"]');
  await page.click(".screen-footer .btn-primary");
  await page.waitForSelector(".verdict-card", { timeout: 20_000 });
  await page.waitForSelector(".smart-facts");
  const facts = (await page.textContent(".smart-facts")) ?? "";
  check(facts.includes("41°م"), `${L}: the temperature in Arabic units (${facts})`);
  await shot(page, `${L}-health`);
  // Back to the first step, then an image: its analysis, files and report.
  await page.click(".screen-footer .footer-start .btn");
  await page.waitForSelector(".disk-card");
  await page.click(".disk-help .link >> nth=1");
  await page.waitForSelector(".an-offer", { timeout: 15_000 });
  await page.click(".an-offer .btn");
  await page.waitForSelector(".an-task:nth-child(4).running", { timeout: 10_000 });
  const early = (await page.textContent(".an-task:nth-child(4) .an-task-value")) ?? "";
  check(!/(^|[\s\u2068])0\u2069? ملف/.test(early), `${L}: no "0 files" while nothing is found yet (${early})`);
  await page.waitForTimeout(600);
  await shot(page, `${L}-analysis-deep`);
  await page.click(".footer-end .btn-outline");
  await page.waitForSelector(".footer-end .btn-primary", { timeout: 10_000 });
  await page.click(".footer-end .btn-primary");
  await page.waitForSelector(".tile");
  const root = await page.$eval('.tree-row[aria-level="1"] .tree-name', (e) => e.textContent);
  check(root.startsWith("\u200f"), `${L}: a root's name reads right to left (${JSON.stringify(root)})`);
  await shot(page, `${L}-files`);
  await noSideways(page, `${L} files`, width);
  await page.click(".file-tile, .folder-tile");
  await page.click(".trail-end .link");
  await page.waitForFunction(() => Number(document.querySelector(".fs-selection b")?.textContent) > 0);
  await page.click(".footer-end .btn-primary");
  await page.waitForSelector(".dest");
  await page.click(".footer-end .btn-primary");
  await page.waitForSelector(".rp-hero", { timeout: 30_000 });
  // The image's path ends the note: no full stop lands against its first slash.
  const note = await page.evaluate(() => [...document.querySelectorAll(".notice-text")].map((e) => e.textContent).find((t) => t.includes("cartao.img")) ?? "");
  check(note.replace(/[\u2066-\u2069]/g, "").trimEnd().endsWith("cartao.img"), `${L}: the image's path ends its note (${note})`);
  await shot(page, `${L}-report`);
  await noSideways(page, `${L} report`, width);
  await context.close();
}

await japanese(1280, 800);
await japanese(1024, 560);
await arabic(1280, 800);
await arabic(1024, 560);
await finish();
