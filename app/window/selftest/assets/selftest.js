// The window's self-test: every road of the bridge, as the real page will use it. The results
// are shown in the page, summed up in the title, and kept in window.__selftest for the test
// that drives the window.
const bridge = window.__DUNMARROW_BRIDGE__;
const results = [];
const record = (name, ok, detail = "") => results.push({ name, ok: Boolean(ok), detail: String(detail) });
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const outcome = (promise) => promise.then((value) => ({ value }), (error) => ({ error }));

// The page's own picker, with the development hook that stands in for the user.
const pickFolder = async (title) => {
  if (window.__qzPick !== undefined) return window.__qzPick;
  const chosen = await bridge.dialog.open({ directory: true, title });
  return typeof chosen === "string" ? chosen : null;
};

const cspViolations = [];
document.addEventListener("securitypolicyviolation", (e) => cspViolations.push(e.effectiveDirective || e.violatedDirective));

async function run() {
  record("bridge present", typeof bridge === "object" && bridge !== null);
  record("bridge frozen", Object.isFrozen(bridge) && Object.isFrozen(bridge.window) && Object.isFrozen(bridge.dialog));
  record("bridge surface", JSON.stringify(Object.keys(bridge)) === '["invoke","listen","dialog","window"]',
         Object.keys(bridge));

  const about = await outcome(bridge.invoke("about", {}));
  record("reply", about.value && about.value.version === "0.1.1" && typeof about.value.admin === "boolean",
         JSON.stringify(about));

  const noArgs = await outcome(bridge.invoke("about"));
  record("reply without arguments", noArgs.value && noArgs.value.version === "0.1.1", JSON.stringify(noArgs));

  const rejected = await outcome(bridge.invoke("free_space", { path: "" }));
  record("rejection with a CommandError",
         rejected.error && typeof rejected.error === "object" && typeof rejected.error.code === "string" &&
           typeof rejected.error.detail === "string",
         JSON.stringify(rejected));

  const refused = await outcome(bridge.invoke("free_space", {}));
  record("refusal of a missing argument",
         typeof refused.error === "string" && refused.error.startsWith("invalid args `path` for command `free_space`"),
         JSON.stringify(refused));

  const unknown = await outcome(bridge.invoke("Stop", {}));
  record("refusal of an unknown command", unknown.error === "Command Stop not found", JSON.stringify(unknown));

  // A job's events all arrive before its reply.
  const seen = [];
  const unlisten = await bridge.listen("health", (payload) => seen.push(payload.done));
  // The program's own file is a source every machine has: a regular file the probe reads.
  const health = await outcome(bridge.invoke("check_health", { path: "/proc/self/exe" }));
  const eventsAtReply = seen.slice();
  const tried = health.value ? health.value.tried : -1;
  record("events before the reply", tried > 0 && eventsAtReply.length === tried &&
           eventsAtReply[eventsAtReply.length - 1] === tried, JSON.stringify({ health, eventsAtReply }));
  unlisten();
  await outcome(bridge.invoke("check_health", { path: "/proc/self/exe" }));
  await sleep(50);
  record("unlisten", seen.length === eventsAtReply.length, JSON.stringify(seen));

  // Frames, even of the page's own origin, get no bridge: only the top document does.
  const frame = document.createElement("iframe");
  frame.src = "/frame.html";
  frame.style.display = "none";
  await new Promise((r) => { frame.onload = r; document.body.appendChild(frame); });
  const inFrame = frame.contentDocument;
  record("no bridge in frames", inFrame && inFrame.body && inFrame.body.textContent.trim() === "a frame of the page" &&
         frame.contentWindow.__DUNMARROW_BRIDGE__ === undefined,
         `${inFrame && inFrame.URL} ${inFrame && inFrame.body && inFrame.body.textContent} ${typeof frame.contentWindow.__DUNMARROW_BRIDGE__}`);
  frame.remove();

  // Calls in flight at once are answered each to its own promise.
  const many = await Promise.all([1, 2, 3, 4, 5].map(() => bridge.invoke("about", {})));
  record("concurrent calls", many.every((a) => a.version === "0.1.1"));

  window.__qzPick = "/tmp/picked by hook";
  record("picker hook", (await pickFolder("Pick a folder")) === "/tmp/picked by hook");
  delete window.__qzPick;

  // The content security policy: the inline script stayed blocked, the style attribute, the
  // data: image and the page's own files are allowed.
  record("inline script blocked", window.__inlineScriptRan === undefined && cspViolations.includes("script-src-elem") ||
         window.__inlineScriptRan === undefined && cspViolations.length > 0, JSON.stringify(cspViolations));
  record("style attribute allowed", getComputedStyle(document.getElementById("styled")).color === "rgb(1, 2, 3)");
  const loaded = (img) => img.complete ? Promise.resolve() : new Promise((r) => { img.onload = r; img.onerror = r; });
  const dataImg = document.getElementById("dataimg");
  const logo = document.getElementById("logo");
  await Promise.all([loaded(dataImg), loaded(logo)]);
  record("data: image allowed", dataImg.naturalWidth === 2, dataImg.naturalWidth);
  record("own image served", logo.naturalWidth === 32, logo.naturalWidth);
  record("style sheet served", getComputedStyle(document.body).marginTop === "0px");
  const other = await outcome(fetch("https://example.invalid/"));
  record("other origin refused", other.error !== undefined);

  // Navigations away from the page are refused: the page stays, with its state.
  window.__stillHere = true;
  const before = location.href;
  location.href = "file:///etc/hostname";
  await sleep(300);
  record("navigation to file:// refused", window.__stillHere === true && location.href === before, location.href);
  location.href = "https://example.invalid/";
  await sleep(300);
  record("navigation to another site refused", window.__stillHere === true && location.href === before, location.href);
  const opened = window.open("file:///etc/hostname");
  await sleep(100);
  record("new window refused", opened === null, String(opened));
}

const show = () => {
  const table = document.getElementById("results");
  table.textContent = "";
  for (const r of results) {
    const row = table.insertRow();
    const mark = row.insertCell();
    mark.textContent = r.ok ? "ok" : "FAIL";
    mark.className = r.ok ? "ok" : "fail";
    row.insertCell().textContent = r.name;
    row.insertCell().textContent = r.ok ? "" : r.detail;
  }
  const failed = results.filter((r) => !r.ok).length;
  const text = `self-test: ${results.length - failed} passed, ${failed} failed`;
  document.getElementById("summary").textContent = text;
  document.title = text;
};

document.getElementById("min").addEventListener("click", () => bridge.window.minimize());
document.getElementById("max").addEventListener("click", () => bridge.window.toggleMaximize());
document.getElementById("close").addEventListener("click", () => bridge.window.close());

window.__selftest = (bridge ? run() : Promise.reject(new Error("no bridge")))
  .catch((e) => record("self-test ran to its end", false, e && e.stack ? e.stack : e))
  .then(() => { show(); return results; });
window.__pickFolder = pickFolder;
