// The first half of the wizard in Debian's chromium against the demo backend: choosing the
// disk, its health, the fault alert and the lab report, the copy's destination and the copy
// with its map; for a healthy, a slow and a failing disk, in light, dark and Arabic, with a
// picture of every screen. Usage: node tests/browser/screens1.mjs <dist> <screenshots>
import { startHarness } from "./harness.mjs";

const { check, openPage, becomes, shot, axe, finish } = await startHarness(process.argv);

const text = (page, sel) => page.evaluate((s) => document.querySelector(s)?.textContent ?? null, sel);
const onScreen = (page, sel, timeout = 20_000) => page.waitForSelector(sel, { timeout }).then(() => true, () => false);

async function chooseDisk(page, path) {
  await page.waitForSelector(".disk-card");
  await page.click(`.disk-card[data-path="${path}"]`);
  await page.click(".screen-footer .btn-primary");
}

/** Records the copy's bar and percentage as they change, to check they never go back. */
async function watchCopy(page) {
  await page.evaluate(() => {
    window.__copySeen = [];
    window.__copyTimer = setInterval(() => {
      const bar = document.querySelector(".copy-screen [role=progressbar]");
      const pct = document.querySelector(".copy-pct");
      const fill = bar?.querySelector(".progress-fill");
      if (bar && pct) window.__copySeen.push([Number(bar.getAttribute("aria-valuenow")), pct.textContent, parseFloat(fill.style.width)]);
    }, 25);
  });
}
async function copySeen(page) {
  return page.evaluate(() => {
    clearInterval(window.__copyTimer);
    return window.__copySeen;
  });
}
function monotonic(seen) {
  for (let i = 1; i < seen.length; i++) {
    if (seen[i][0] < seen[i - 1][0] || seen[i][2] < seen[i - 1][2] || parseFloat(seen[i][1]) < parseFloat(seen[i - 1][1])) return false;
  }
  return true;
}

// A healthy disk, English, light: every screen of the road, the on-source refusal, pause and
// resume, the map's hover text, and completion into the analysis.
{
  const { context, page } = await openPage({ lang: "en", theme: "light" });
  await page.waitForSelector(".disk-card");
  check((await page.$$eval(".disk-grid [role=radio]", (b) => b.length)) === 3, "three sample disks as radio cards");
  check((await page.getAttribute('.disk-card[data-path="/dev/mmcblk0"]', "aria-checked")) === "false", "nothing chosen at first");
  check((await page.textContent('.disk-card[data-path="/dev/mmcblk0"] .dc-cap')).includes("not mounted"), "a disk without volumes says it is not mounted");
  check(await page.$eval(".screen-footer .btn-primary", (b) => b.disabled), "Check the disk is disabled without a choice");
  await shot(page, "s1-disk-light-en");
  await axe(page, "disk");
  await chooseDisk(page, "/dev/sdb");
  check(await onScreen(page, ".health-progress"), "the check runs with its progress");
  check(await becomes(page, () => /[1-9]\d* of 48/.test(document.querySelector(".health-progress p").textContent.replace(/[\u2066-\u2069]/g, ""))), "points read count up");
  await shot(page, "s1-health-running-light-en");
  check(await onScreen(page, ".verdict-card"), "a verdict arrives");
  check((await page.getAttribute(".semaforo", "aria-label")).startsWith("Green light"), "healthy lights green");
  await shot(page, "s1-health-healthy-light-en");
  await axe(page, "health");
  await page.click(".screen-footer .btn-primary");
  check(await onScreen(page, ".dest"), "the destinations load");
  // The choice comes once every place's real image name is known.
  await becomes(page, () => !!document.querySelector('.dest[aria-checked="true"]'));
  const rows = await page.$$eval(".dest", (r) => r.map((x) => [x.getAttribute("aria-checked"), x.getAttribute("aria-disabled")]));
  check(JSON.stringify(rows) === JSON.stringify([["true", "false"], ["false", "false"], ["false", "true"]]), `first roomy volume chosen, the source's volume disabled (${JSON.stringify(rows)})`);
  check((await text(page, ".route-path")) === "/Dunmarrow/SanDisk Cruzer Blade-30817116394.img" || (await text(page, ".route-path")).endsWith("SanDisk Cruzer Blade-17116394.img"), `image path by the disk's name and serial (${await text(page, ".route-path")})`);
  // A folder on the disk being rescued is refused at once.
  await page.evaluate(() => (window.__qzPick = "/media/ana/PENDRIVE/rescue"));
  await page.click(".dest-more .link");
  check(await becomes(page, () => document.querySelector(".screen-content .erro-box")?.textContent.includes("cannot write to the disk we are rescuing")), "a folder on the source is refused with its message");
  check((await page.$$eval(".dest", (r) => r.length)) === 3, "the refused folder is not added");
  await shot(page, "s1-dest-refused-light-en");
  await axe(page, "dest");
  await page.click(".screen-footer .btn-primary");
  check(await onScreen(page, ".copy-screen #map"), "the copy starts with its map");
  await watchCopy(page);
  check(await becomes(page, () => parseInt(document.querySelector(".copy-pct").textContent) >= 5, null, 10_000), "the copy moves on");
  await page.click(".screen-footer .btn-outline");
  check(await becomes(page, () => document.querySelector("#screen-title").textContent === "Copy paused"), "Pause stops the copy");
  // Pointing at the map names the block under the pointer.
  const box = await page.$eval("#map", (c) => { const r = c.getBoundingClientRect(); return { x: r.left, y: r.top }; });
  await page.mouse.move(box.x + 12 * 2 + 5, box.y + 5);
  check(await becomes(page, () => /^Block 3 · /.test(document.querySelector(".map-hover").textContent.replace(/[\u2066-\u2069]/g, ""))), `hover names the third block (${await text(page, ".map-hover")})`);
  await shot(page, "s1-copy-paused-light-en");
  await axe(page, "copy");
  const pausedAt = parseInt(await text(page, ".copy-pct"));
  await page.click(".screen-footer .btn-primary");
  check(await becomes(page, () => document.querySelector(".screen-footer .btn-outline") !== null), "Continue runs again");
  check(parseInt(await text(page, ".copy-pct")) >= pausedAt, "the copy goes on from where it stopped");
  check(await onScreen(page, ".step.current .step-note, .analysis-screen, .screen-title", 20_000), "copy ends");
  check(await becomes(page, () => !document.querySelector(".copy-screen"), null, 20_000), "a completed copy leads to the analysis");
  const seen = await copySeen(page);
  check(seen.length > 10 && monotonic(seen), `bar and percentage never move back (${seen.length} samples)`);
  check(await becomes(page, () => / · 100(\.00)?%$/.test(document.querySelector(".sb-line")?.textContent ?? "")), `the badge shows the whole copy (${await text(page, ".sb-line")})`);
  await context.close();
}

// A slow disk, Portuguese, dark, technical mode: the S.M.A.R.T. table; a folder too small is
// never the choice; a roomy one fills up during the copy, and Back leads to the destinations.
{
  const { context, page } = await openPage({ lang: "pt-BR", theme: "dark", scheme: "dark" });
  await page.click(".mode-switch button:nth-child(2)");
  await chooseDisk(page, "/dev/sdc");
  check(await onScreen(page, ".verdict-card"), "slow disk: a verdict");
  check((await page.getAttribute(".semaforo", "aria-label")).startsWith("Luz amarela") || (await page.$(".lamp-amber.lit")) !== null, "slow lights amber");
  check((await page.$$eval(".smart-table tbody tr", (r) => r.map((x) => x.children[4].textContent))).includes("—"), "an attribute without a threshold shows a dash");
  check((await page.$$(".metric.bad")).length === 1, "slow reads marked, no errors");
  await shot(page, "s1-health-slow-dark-pt");
  await axe(page, "health, technical, dark");
  await page.click(".screen-footer .btn-primary");
  await page.waitForSelector(".dest");
  await page.waitForSelector(".route");
  check((await page.$$eval(".dest", (r) => r.map((x) => x.getAttribute("aria-disabled")))).join() === "true,false,true", "volumes too small are disabled");
  check(await page.$eval(".dest:nth-child(2)", (r) => r.getAttribute("aria-checked") === "true"), "the one roomy volume is chosen");
  check((await page.$$(".note-box")).length === 1, "fragile note for a slow disk");
  await page.evaluate(() => (window.__qzPick = "/media/ana/PENDRIVE/copias"));
  await page.click(".dest-more .link");
  const small = '.dest[data-path="/media/ana/PENDRIVE/copias"]';
  check(await onScreen(page, small, 5_000), "a folder too small is listed");
  check((await page.$eval(small, (r) => [r.getAttribute("aria-checked"), r.getAttribute("aria-disabled")].join())) === "false,true", "a folder too small is greyed and not chosen");
  check((await page.$(".route")) === null, "no route names a folder too small");
  check(await page.$eval(".screen-footer .btn-primary", (b) => b.disabled), "nothing to start with a folder too small");
  await shot(page, "s1-dest-too-small-dark-pt");
  await page.evaluate(() => (window.__qzPick = "/media/ana/Backup/cheio"));
  await page.click(".dest-more .link");
  const full = "/media/ana/Backup/cheio/WD Elements 25A2-A84K2NPL.img";
  check(await becomes(page, (p) => document.querySelector(".route-path")?.textContent === p, full), "an added folder with room becomes the choice");
  await shot(page, "s1-dest-slow-dark-pt");
  await page.click(".screen-footer .btn-primary");
  check(await becomes(page, () => document.querySelector(".copy-screen .erro-box") !== null, null, 15_000), "a full destination stops the copy");
  check((await page.$(".copy-screen .tech-line")) !== null, "technical line under the copy");
  await shot(page, "s1-copy-full-dark-pt");
  await page.click(".screen-footer .footer-start .btn");
  check(await onScreen(page, ".dest", 5_000), "Back after a full destination leads to the destinations");
  check(await becomes(page, (p) => { const r = document.querySelector(".route-path")?.textContent; return !!r && r !== p; }, full), `another place is offered for a new image (${await text(page, ".route-path")})`);
  await shot(page, "s1-dest-after-full-dark-pt");
  await context.close();
}

// A failing disk in three looks: the alert, the lab report, then the fragile copy.
for (const look of [
  { name: "light-en", lang: "en", theme: "light" },
  { name: "dark-en", lang: "en", theme: "dark", scheme: "dark" },
  { name: "light-ar", lang: "ar", theme: "light" },
  { name: "dark-ar-1024x560", lang: "ar", theme: "dark", scheme: "dark", width: 1024, height: 560 },
  { name: "light-en-1024x560", lang: "en", theme: "light", width: 1024, height: 560 },
]) {
  const { context, page } = await openPage({ ...look, init: () => (window.__qzPick = "/media/ana/Backup/Lab") });
  const n = look.name;
  await page.waitForSelector(".disk-card");
  await shot(page, `s1-disk-${n}`);
  await chooseDisk(page, "/dev/mmcblk0");
  await page.waitForSelector(".health-progress");
  await page.waitForTimeout(700);
  await shot(page, `s1-health-running-${n}`);
  check(await onScreen(page, ".verdict-card"), `${n}: failing verdict`);
  check((await page.$(".lamp-red.lit")) !== null, `${n}: red lamp`);
  await shot(page, `s1-health-failing-${n}`);
  await page.click(".screen-footer .btn-primary");
  await page.waitForSelector(".alert-block");
  check((await page.$$(".alert-body p")).length === 2, `${n}: errors sentence and the risk`);
  check(await page.$eval(".choice-card .btn-outline", (b) => b.disabled), `${n}: fragile copy needs the consent`);
  await shot(page, `s1-alert-${n}`);
  if (n === "light-en") await axe(page, "alert");
  await page.click(".choice-card.recommended .btn-primary");
  await page.waitForSelector(".lab-steps");
  await page.click(".screen-footer .btn-primary");
  check(await onScreen(page, ".lab-saved"), `${n}: the report is written`);
  const saved = await text(page, ".lab-saved .path-link");
  check(/^\/media\/ana\/Backup\/Lab\/.+ - SD SC64G \d{4}-\d\d-\d\d\.txt$/.test(saved), `${n}: report name (${saved})`);
  await shot(page, `s1-lab-${n}`);
  if (n === "light-en") await axe(page, "lab");
  await page.click(".screen-footer .footer-start .btn");
  await page.waitForSelector(".consent");
  await page.focus(".consent");
  await page.keyboard.press("Space");
  check(await page.$eval(".choice-card .btn-outline", (b) => !b.disabled), `${n}: Space ticks the consent`);
  await page.click(".choice-card .btn-outline");
  await page.waitForSelector(".route");
  check((await page.$$(".note-box")).length === 1, `${n}: fragile note on the destination`);
  await shot(page, `s1-dest-${n}`);
  await page.click(".screen-footer .btn-primary");
  await page.waitForSelector(".copy-screen #map");
  await watchCopy(page);
  check((await page.$(".eyebrow-chip")) !== null, `${n}: fragile chip in the eyebrow`);
  if (look.lang === "ar") {
    // The map runs right to left: the square at the canvas's left edge is the row's last.
    const cols = await page.$eval("#map", (c) => Math.round((c.getBoundingClientRect().width + 2) / 12));
    const box = await page.$eval("#map", (c) => { const r = c.getBoundingClientRect(); return { x: r.left, y: r.top }; });
    await page.mouse.move(box.x + 4, box.y + 4);
    check(await becomes(page, (k) => document.querySelector(".map-hover").textContent.includes(String(k)), cols), `${n}: mirrored hover names block ${cols}`);
  }
  check(await becomes(page, () => document.querySelector(".phases li.current")?.textContent.match(/2|3/) !== null && document.querySelectorAll(".phases li.done").length >= 1, null, 15_000), `${n}: the copy reaches the problem areas`);
  await shot(page, `s1-copy-${n}`);
  check(await becomes(page, () => !document.querySelector(".copy-screen"), null, 20_000), `${n}: the fragile copy completes`);
  const seen = await copySeen(page);
  check(seen.every((s) => !/^100/.test(s[1])) && monotonic(seen), `${n}: never 100 with unreadable areas, never backwards`);
  await context.close();
}

// Leaving a check part way for another disk: the first disk's late answer stays out.
{
  const { context, page } = await openPage({ lang: "en" });
  await chooseDisk(page, "/dev/mmcblk0");
  await page.waitForSelector(".health-progress");
  await page.waitForTimeout(400);
  await page.click(".screen-footer .footer-start .btn");
  await chooseDisk(page, "/dev/sdb");
  check(await onScreen(page, ".verdict-card"), "the other disk gets its verdict");
  await page.waitForTimeout(1_500);
  check((await page.$(".lamp-green.lit")) !== null && (await text(page, ".sb-name")) === "SanDisk Cruzer Blade", "the cancelled check of the first disk did not land on the second");
  await context.close();
}

await finish();
