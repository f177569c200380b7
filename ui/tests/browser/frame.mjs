// Drives the built page in Debian's chromium: the frame in light and dark, in Arabic (right
// to left) and Japanese, at the window's full and smallest sizes, with an accessibility pass.
// Usage: node tests/browser/frame.mjs <dist folder> <output folder for screenshots>
// Exits 77 (skipped) when chromium is not installed.
import { join } from "node:path";
import { startHarness } from "./harness.mjs";

const { out, check, openPage, becomes, axe, finish } = await startHarness(process.argv);

async function settle(page) {
  await page.waitForSelector(".disk-card, .screen-content .erro-box", { timeout: 10_000 }).catch(() => undefined);
  await page.evaluate(() => document.fonts.ready);
  // Let the entry animations end before a picture is taken.
  await page.waitForTimeout(450);
}

async function layout(page, label, width, height) {
  const m = await page.evaluate(() => {
    const r = (s) => document.querySelector(s)?.getBoundingClientRect();
    return {
      titlebar: r(".titlebar"),
      rail: r(".rail"),
      footer: r(".screen-footer"),
      primary: r(".btn-primary"),
      scrollW: document.documentElement.scrollWidth,
      bodyScrollH: document.documentElement.scrollHeight,
    };
  });
  check(Math.round(m.titlebar.height) === 40, `${label}: title bar is 40px high`);
  check(Math.round(m.rail.width) === 248, `${label}: rail is 248px wide`);
  check(Math.round(m.footer.height) === 72 && m.footer.bottom <= height + 0.5, `${label}: footer of 72px inside the window`);
  check(m.primary && m.primary.bottom <= height && m.primary.right <= width, `${label}: primary button in view`);
  check(m.scrollW <= width && m.bodyScrollH <= height, `${label}: nothing overflows the window`);
}

const cases = [
  { name: "light-pt-BR-1280x800", lang: "pt-BR", theme: "light", width: 1280, height: 800 },
  { name: "dark-pt-BR-1280x800", lang: "pt-BR", theme: "dark", width: 1280, height: 800 },
  { name: "light-en-1024x560", lang: "en", theme: "light", width: 1024, height: 560 },
  { name: "dark-en-1024x560", lang: "en", theme: "dark", width: 1024, height: 560 },
  { name: "light-ar-1280x800", lang: "ar", theme: "light", width: 1280, height: 800 },
  { name: "dark-ar-1024x560", lang: "ar", theme: "dark", width: 1024, height: 560 },
  { name: "light-ja-1280x800", lang: "ja", theme: "light", width: 1280, height: 800 },
  { name: "dark-ja-1024x560", lang: "ja", theme: "dark", width: 1024, height: 560 },
];

for (const c of cases) {
  const { context, page } = await openPage(c);
  await settle(page);
  const doc = await page.evaluate(() => ({
    lang: document.documentElement.lang,
    dir: document.documentElement.dir,
    cls: document.documentElement.className,
    font: getComputedStyle(document.body).fontFamily,
  }));
  check(doc.lang === c.lang, `${c.name}: document language ${c.lang} (got ${doc.lang})`);
  check(doc.dir === (c.lang === "ar" ? "rtl" : "ltr"), `${c.name}: direction`);
  check(doc.cls.split(" ").includes(c.theme) && !doc.cls.split(" ").includes(c.theme === "dark" ? "light" : "dark"), `${c.name}: theme class`);
  if (c.lang === "ar") check(doc.font.startsWith('"IBM Plex Sans Arabic"'), `${c.name}: Arabic font first`);
  if (c.lang === "ar") {
    // The rail sits at the start side, which is the right in Arabic.
    const railX = await page.evaluate(() => document.querySelector(".rail").getBoundingClientRect().left);
    check(railX > c.width / 2, `${c.name}: rail on the right in right-to-left`);
  }
  await layout(page, c.name, c.width, c.height);
  await page.screenshot({ path: join(out, `frame-${c.name}.png`) });
  if (c.width === 1280) await axe(page, c.name);
  await context.close();
}

// Behaviour of the frame in the plain browser (demo backend).
{
  const { context, page } = await openPage({ scheme: "dark" });
  await settle(page);
  check((await page.evaluate(() => document.documentElement.className)) === "dark", "no stored theme: follows a dark system");
  check((await page.evaluate(() => localStorage.getItem("theme"))) === null, "following the system stores nothing");
  check((await page.evaluate(() => localStorage.getItem("lang"))) === null, "the start language is not stored");
  await page.click(".tb-icon");
  check(await becomes(page, () => document.documentElement.className === "light"), "theme button while the system is dark: light");
  check(await becomes(page, () => localStorage.getItem("theme") === "light"), "theme button stores light");

  await page.selectOption(".tb-lang select", "ar");
  check(
    await becomes(page, () => document.documentElement.lang === "ar" && document.documentElement.dir === "rtl" && localStorage.getItem("lang") === "ar"),
    "choosing a language applies and stores it",
  );
  check(await becomes(page, () => /[\u0600-\u06ff]/.test(document.querySelector(".rail-title").textContent)), "the texts follow the language at once");
  const optLangs = await page.$$eval(".tb-lang option", (os) => os.map((o) => o.getAttribute("lang")));
  check(optLangs.join(",") === "pt-BR,pt-PT,en,es,fr,de,it,ja,ar", "language options in order, each with its lang");
  await page.selectOption(".tb-lang select", "pt-BR");

  // Technical mode.
  await page.click(".mode-switch button:nth-child(2)");
  check(await becomes(page, () => document.body.classList.contains("tech")), "technical mode sets body.tech");
  await page.click(".mode-switch button:nth-child(1)");
  check(await becomes(page, () => !document.body.classList.contains("tech")), "guided mode clears body.tech");

  // The version comes from about.
  check(await becomes(page, () => document.querySelector(".version").textContent.includes("0.1.0")), "rail shows the version of about");

  // The keyboard reaches the disks and the primary button.
  await page.focus(".disk-card");
  await page.keyboard.press("ArrowDown");
  check(await becomes(page, () => document.querySelector('.disk-card[aria-checked="true"]')?.dataset.path === "/dev/sdc"), "arrow keys move the disk choice");

  // qz-disk adds a test disk.
  await page.evaluate(() => window.dispatchEvent(new CustomEvent("qz-disk", { detail: "/dev/loop7" })));
  await page.waitForSelector('.disk-card[data-path="/dev/loop7"]');
  check((await page.textContent('.disk-card[data-path="/dev/loop7"] .dc-name')) === "loop7", "qz-disk adds the test disk named by its last component");

  // Choose the failing disk and walk to the health check: the rail marks the fault.
  await page.click('.disk-card[data-path="/dev/mmcblk0"]');
  await page.click(".btn-primary");
  await page.waitForSelector(".step.current .step-note.danger", { timeout: 15_000 });
  check((await page.textContent(".sb-name")) === "SD SC64G", "source badge names the chosen disk");
  check(await becomes(page, () => document.activeElement?.id === "screen-title"), "a new screen puts the focus on its title");
  await page.waitForTimeout(450);
  await page.screenshot({ path: join(out, "frame-health-failing.png") });
  await context.close();
}

// Working from an image chosen through the __qzPick hook.
{
  const { context, page } = await openPage({
    lang: "en",
    init: () => {
      window.__qzPick = "/media/ana/Backup/old-card.img";
    },
  });
  await settle(page);
  await page.click(".disk-help .link:last-child");
  await page.waitForSelector(".sb-name");
  check((await page.textContent(".sb-name")) === "old-card.img", "image badge shows the file name");
  check((await page.textContent(".sb-line")) === "read-only", "image badge line is read-only alone");
  const dots = await page.$$eval(".step", (s) => s.map((x) => x.querySelector(".dot").textContent));
  check(dots[1] === "2" && dots[2] === "3" && dots[0] === "", `skipped steps show numbers (${dots.join(",")})`);
  await page.waitForSelector(".screen-footer .btn-primary:enabled", { timeout: 15_000 });
  await page.waitForTimeout(450);
  await page.screenshot({ path: join(out, "frame-image-analysed.png") });
  await context.close();
}

// Inside the window: a stand-in bridge records what the page asks of it.
{
  const { context, page } = await openPage({
    lang: "en",
    init: () => {
      const calls = [];
      window.__calls = calls;
      window.__DUNMARROW_BRIDGE__ = {
        invoke(cmd, args) {
          calls.push(["invoke", cmd, JSON.stringify(args)]);
          if (cmd === "about") return Promise.resolve({ version: "9.9.9", admin: false });
          if (cmd === "disks") return Promise.resolve([{ path: "/dev/sdz", name: "Bridge disk", size: 8e9, bus: "usb", removable: true, system: false, serial: "", letters: [], fs: [], used: null }]);
          if (cmd === "check_health") return Promise.reject("invalid args `x` for command `check_health`: refused");
          return Promise.reject({ code: "device-lost", detail: "" });
        },
        listen(event) {
          calls.push(["listen", event]);
          return Promise.resolve(() => calls.push(["unlisten", event]));
        },
        dialog: { open: (o) => (calls.push(["dialog", JSON.stringify(o)]), Promise.resolve(null)) },
        window: {
          minimize: () => calls.push(["minimize"]),
          toggleMaximize: () => calls.push(["toggleMaximize"]),
          close: () => calls.push(["close"]),
          startDragging: () => calls.push(["startDragging"]),
        },
      };
    },
  });
  await page.click(".disk-card");
  await page.click(".btn-primary");
  await page.waitForSelector(".erro-box");
  const text = await page.textContent(".erro-box");
  check(text === "Something went wrong while reading or writing.", `a plain-text refusal shows the io message (${text})`);
  await page.click(".mode-switch button:nth-child(2)");
  check(await becomes(page, () => document.querySelector(".erro-box").textContent.endsWith("(invalid args `x` for command `check_health`: refused)")), "technical mode adds the refusal as detail");
  check(await becomes(page, () => document.querySelector(".version").textContent.includes("9.9.9")), "the version comes from the bridge");
  await page.click(".win-btn:nth-child(1)");
  await page.click(".win-btn:nth-child(2)");
  await page.click(".win-btn:nth-child(3)");
  await page.click(".footer-start .btn");
  await page.click(".disk-help .link:last-child");
  await becomes(page, () => window.__calls.some((c) => c[0] === "dialog") && window.__calls.some((c) => c[0] === "close"));
  const calls = await page.evaluate(() => window.__calls);
  const acts = calls.filter((c) => ["minimize", "toggleMaximize", "close"].includes(c[0])).map((c) => c[0]);
  check(acts.join(",") === "minimize,toggleMaximize,close", `window buttons reach the bridge (${acts.join(",")})`);
  const dialog = calls.find((c) => c[0] === "dialog");
  const opts = dialog ? JSON.parse(dialog[1]) : {};
  check(
    typeof opts.title === "string" && opts.title !== "" && opts.directory === undefined &&
      JSON.stringify(opts.filters?.map((f) => f.extensions)) === JSON.stringify([["img", "dd", "raw", "bin", "ima", "001"], ["*"]]) &&
      opts.filters[0].name !== "" && opts.filters[1].name === "*",
    `the image picker asks the bridge with its two filters (${dialog?.[1]})`,
  );
  check(calls.some((c) => c[0] === "invoke" && c[1] === "disks" && c[2] === "{}"), "a command without arguments sends an empty object");
  check(calls.some((c) => c[0] === "invoke" && c[1] === "check_health" && c[2] === '{"path":"/dev/sdz"}'), "the health check names the chosen disk");
  const drag = await page.evaluate(() => [".titlebar", ".lockup", ".tb-actions"].every((s) => document.querySelector(s).hasAttribute("data-drag-region")) && !document.querySelector(".win-buttons [data-drag-region]") && !document.querySelector(".win-btn").hasAttribute("data-drag-region"));
  check(drag, "title bar, lockup and actions are drag regions; the window buttons are not");
  await context.close();
}

await finish();
