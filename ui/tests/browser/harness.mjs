// What the browser checks share: the built page served under the program's content security
// policy, Debian's chromium, and a tally of checks. Exits 77 (skipped) without chromium.
import { existsSync, mkdirSync, readFileSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { extname, join, normalize, resolve } from "node:path";
import { chromium } from "playwright-core";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".css": "text/css",
  ".png": "image/png",
  ".woff2": "font/woff2",
  ".woff": "font/woff",
  ".svg": "image/svg+xml",
};
const CSP = "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; font-src 'self' data:";

export async function startHarness(argv) {
  const dist = resolve(argv[2] ?? "dist");
  const out = resolve(argv[3] ?? "test-output");
  const browserPath = process.env.CHROMIUM ?? "/usr/bin/chromium";
  if (!existsSync(browserPath)) {
    console.log(`SKIP: no chromium at ${browserPath} (Debian package chromium)`);
    process.exit(77);
  }
  if (!existsSync(join(dist, "index.html"))) {
    console.error(`no built page in ${dist}`);
    process.exit(1);
  }
  mkdirSync(out, { recursive: true });

  const server = createServer((req, res) => {
    const url = new URL(req.url ?? "/", "http://x");
    if (url.pathname === "/favicon.ico") {
      res.writeHead(204).end();
      return;
    }
    const rel = url.pathname === "/" ? "/index.html" : decodeURIComponent(url.pathname);
    const file = normalize(join(dist, rel));
    if (!file.startsWith(dist) || !existsSync(file) || !statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "content-type": TYPES[extname(file)] ?? "application/octet-stream", "content-security-policy": CSP });
    res.end(readFileSync(file));
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  const base = `http://127.0.0.1:${server.address().port}/`;

  const browser = await chromium.launch({
    executablePath: browserPath,
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--font-render-hinting=none"],
  });

  const errors = [];
  let failures = 0;
  let passes = 0;
  const check = (cond, what) => {
    if (cond) passes++;
    else {
      failures++;
      console.error("FAIL: " + what);
    }
  };

  async function openPage({ lang, theme, scheme = "light", width = 1280, height = 800, locale = "pt-BR", init } = {}) {
    const context = await browser.newContext({ viewport: { width, height }, colorScheme: scheme, locale });
    await context.addInitScript(
      ([l, t]) => {
        if (l) localStorage.setItem("lang", l);
        if (t) localStorage.setItem("theme", t);
      },
      [lang ?? null, theme ?? null],
    );
    if (init) await context.addInitScript(init);
    const page = await context.newPage();
    page.on("console", (m) => {
      if (m.type() === "error") errors.push(m.text());
    });
    page.on("pageerror", (e) => errors.push(String(e)));
    await page.goto(base);
    await page.waitForSelector(".app");
    await page.evaluate(() => document.fonts.ready);
    return { context, page };
  }

  /** Whether fn(arg) becomes true in the page within the time given. */
  async function becomes(page, fn, arg, timeout = 5_000) {
    try {
      await page.waitForFunction(fn, arg, { timeout });
      return true;
    } catch {
      return false;
    }
  }

  /** A picture once the entry animations have ended. */
  async function shot(page, name) {
    await page.evaluate(() => document.fonts.ready);
    await page.waitForTimeout(420);
    await page.screenshot({ path: join(out, name + ".png") });
  }

  const axeSource = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");
  /** An accessibility pass: serious and critical findings fail. */
  async function axe(page, label) {
    await page.evaluate(axeSource);
    const result = await page.evaluate(async () => {
      // eslint-disable-next-line no-undef
      const r = await axe.run(document, { resultTypes: ["violations"] });
      return r.violations.map((v) => ({ id: v.id, impact: v.impact, nodes: v.nodes.map((n) => n.target.join(" ")).slice(0, 4) }));
    });
    const bad = result.filter((v) => v.impact === "serious" || v.impact === "critical");
    for (const v of bad) console.error(`  axe ${label}: ${v.impact} ${v.id} at ${v.nodes.join(", ")}`);
    for (const v of result.filter((x) => !bad.includes(x))) console.log(`  axe ${label}: (${v.impact}) ${v.id}`);
    check(bad.length === 0, `${label}: no serious or critical accessibility finding`);
  }

  async function finish() {
    await browser.close();
    server.close();
    check(errors.length === 0, `no console errors or refused resources (${errors.slice(0, 3).join(" | ")})`);
    console.log(`${passes} checks passed, ${failures} failed; screenshots in ${out}`);
    process.exit(failures > 0 ? 1 : 0);
  }

  return { out, check, openPage, becomes, shot, axe, finish };
}
