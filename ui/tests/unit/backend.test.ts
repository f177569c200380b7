import { afterEach, describe, expect, it, vi } from "vitest";
import { backendApi, toError } from "../../src/backend/api";
import type { DunmarrowBridge } from "../../src/backend/bridge";
import { demoBackend } from "../../src/backend/demo";
import { testDisk } from "../../src/backend/devHooks";

function fakeBridge() {
  const invoke = vi.fn((_cmd: string, _args: Record<string, unknown>) => Promise.resolve("ok" as unknown));
  const listen = vi.fn((_e: string, _h: (p: unknown) => void) => Promise.resolve(() => undefined));
  const open = vi.fn((_o: unknown) => Promise.resolve("/picked" as unknown));
  const win = { minimize: vi.fn(), toggleMaximize: vi.fn(), close: vi.fn(), startDragging: vi.fn() };
  const bridge: DunmarrowBridge = { invoke, listen, dialog: { open }, window: win };
  window.__DUNMARROW_BRIDGE__ = bridge;
  return { invoke, listen, open, win };
}

afterEach(() => {
  delete window.__DUNMARROW_BRIDGE__;
  delete window.__qzPick;
});

describe("toError", () => {
  it.each([
    ["a backend error is kept as it is", { code: "device-lost", detail: "sdb" }, { code: "device-lost", detail: "sdb" }],
    ["an object with a code and no detail is kept", { code: "no-scan" }, { code: "no-scan" }],
    ["a plain-text refusal becomes io", "invalid args `path` for command `check_health`", { code: "io", detail: "invalid args `path` for command `check_health`" }],
    ["an object without a code becomes io", { message: "x" }, { code: "io", detail: "[object Object]" }],
    ["null becomes io", null, { code: "io", detail: "null" }],
    ["an Error becomes io with its text", new Error("boom"), { code: "io", detail: "Error: boom" }],
  ])("%s", (_name, value, expected) => {
    expect(toError(value)).toEqual(expected);
  });
});

describe("command wrappers", () => {
  // [call, command, exact argument text (keys in order)]
  const cases: [string, () => Promise<unknown>, string, string][] = [
    ["disks", () => backendApi.disks(), "disks", "{}"],
    ["targets", () => backendApi.targets("/dev/sdb"), "targets", '{"source":"/dev/sdb"}'],
    ["targets without a source", () => backendApi.targets(null), "targets", '{"source":null}'],
    ["freeSpace", () => backendApi.freeSpace("/mnt/x", null), "free_space", '{"path":"/mnt/x","source":null}'],
    ["checkHealth", () => backendApi.checkHealth("/dev/sdb"), "check_health", '{"path":"/dev/sdb"}'],
    ["startCopy", () => backendApi.startCopy("/dev/sdb", "/m/a.img", true), "start_copy", '{"source":"/dev/sdb","image":"/m/a.img","fragile":true}'],
    ["existingCopy", () => backendApi.existingCopy("/m/a.img"), "existing_copy", '{"image":"/m/a.img"}'],
    ["existingCopy of a source", () => backendApi.existingCopy("/m/a.img", "/dev/sdb"), "existing_copy", '{"image":"/m/a.img","source":"/dev/sdb"}'],
    ["stop", () => backendApi.stop(), "stop", "{}"],
    ["analyze", () => backendApi.analyze("/m/a.img", "Deleted", "No folder"), "analyze", '{"image":"/m/a.img","deletedDir":"Deleted","orphansDir":"No folder","carvedDir":null}'],
    ["analyze deep", () => backendApi.analyze("/m/a.img", "D", "O", "C"), "analyze", '{"image":"/m/a.img","deletedDir":"D","orphansDir":"O","carvedDir":"C"}'],
    ["folder", () => backendApi.folder("k", null, "", 600), "folder", '{"key":"k","kind":null,"query":"","limit":600}'],
    ["folder from an offset", () => backendApi.folder("k", "photo", "", 600, 1200), "folder", '{"key":"k","kind":"photo","query":"","limit":600,"start":1200}'],
    ["select", () => backendApi.select(null, [1, 2], true), "select", '{"folder":null,"ids":[1,2],"on":true}'],
    ["selection", () => backendApi.selection(), "selection", "{}"],
    ["preview", () => backendApi.preview(7), "preview", '{"id":7}'],
    ["save", () => backendApi.save("/out", "/dev/sdb", "Partition {n}"), "save", '{"dest":"/out","avoidDisk":"/dev/sdb","partitionDir":"Partition {n}"}'],
    ["writeReport", () => backendApi.writeReport("/out", "Report", "text"), "write_report", '{"dest":"/out","name":"Report","text":"text"}'],
    ["openPath", () => backendApi.openPath("/out"), "open_path", '{"path":"/out"}'],
    ["showPath", () => backendApi.showPath("/out/a"), "show_path", '{"path":"/out/a"}'],
    ["about", () => backendApi.about(), "about", "{}"],
  ];
  it.each(cases)("%s sends its arguments in order", async (_n, call, cmd, args) => {
    const { invoke } = fakeBridge();
    await call();
    expect(invoke).toHaveBeenCalledTimes(1);
    expect(invoke.mock.calls[0]![0]).toBe(cmd);
    expect(JSON.stringify(invoke.mock.calls[0]![1])).toBe(args);
  });

  it("inShell follows the bridge", () => {
    expect(backendApi.inShell).toBe(false);
    fakeBridge();
    expect(backendApi.inShell).toBe(true);
  });

  it("events go to the bridge and come back as its unsubscribe", async () => {
    const { listen } = fakeBridge();
    const handler = vi.fn();
    const off = await backendApi.onCopy(handler);
    expect(listen.mock.calls[0]![0]).toBe("copy");
    expect(typeof off).toBe("function");
    listen.mock.calls[0]![1]({ done: 1 });
    expect(handler).toHaveBeenCalledWith({ done: 1 });
  });
});

describe("pickers", () => {
  it("the folder picker asks for a folder with its title", async () => {
    const { open } = fakeBridge();
    expect(await backendApi.pickFolder("Where")).toBe("/picked");
    expect(open).toHaveBeenCalledWith({ directory: true, title: "Where" });
  });

  it("the image picker offers the image extensions, then everything", async () => {
    const { open } = fakeBridge();
    await backendApi.pickImage("Open", "Disk images");
    expect(JSON.stringify(open.mock.calls[0]![0])).toBe(
      JSON.stringify({
        title: "Open",
        filters: [
          { name: "Disk images", extensions: ["img", "dd", "raw", "bin", "ima", "001"] },
          { name: "*", extensions: ["*"] },
        ],
      }),
    );
  });

  it.each([
    ["a cancelled picker", null],
    ["a list of paths", ["/a", "/b"]],
    ["a number", 3],
  ])("%s gives null", async (_n, value) => {
    const { open } = fakeBridge();
    open.mockResolvedValueOnce(value);
    expect(await backendApi.pickFolder("x")).toBeNull();
  });

  it("a failing picker gives null", async () => {
    const { open } = fakeBridge();
    open.mockRejectedValueOnce("no dialog");
    expect(await backendApi.pickImage("x", "y")).toBeNull();
  });

  it("__qzPick answers both pickers of the demo backend without a dialog", async () => {
    window.__qzPick = "/tmp/test.img";
    expect(await backendApi.pickImage("x", "y")).toBe("/tmp/test.img");
    expect(await backendApi.pickFolder("x")).toBe("/tmp/test.img");
  });

  it("in the window the window's picker answers, whatever the page set", async () => {
    const { open } = fakeBridge();
    window.__qzPick = "/home/ana";
    await backendApi.pickFolder("x");
    expect(open).toHaveBeenCalledTimes(1);
  });
});

describe("window actions", () => {
  it.each([
    ["minimize", "minimize"],
    ["maximize", "toggleMaximize"],
    ["close", "close"],
    ["anything else", "close"],
  ] as const)("%s → %s", async (action, method) => {
    const { win } = fakeBridge();
    await backendApi.windowAction(action);
    expect(win[method]).toHaveBeenCalledTimes(1);
    const others = (["minimize", "toggleMaximize", "close"] as const).filter((m) => m !== method);
    for (const m of others) expect(win[m]).not.toHaveBeenCalled();
  });

  it("outside the window nothing happens", async () => {
    await expect(backendApi.windowAction("close")).resolves.toBeUndefined();
  });
});

describe("demo backend", () => {
  it("answers like the window: a missing argument is a plain-text refusal", async () => {
    const err = await backendApi.callCommand("check_health", {}).catch((e: unknown) => e);
    expect(typeof err).toBe("string");
    expect(toError(err).code).toBe("io");
    await expect(backendApi.callCommand("nope")).rejects.toBe("Command nope not found");
  });

  it("keeps one handler per event name", async () => {
    const a = vi.fn();
    const b = vi.fn();
    const offA = await backendApi.onHealth(a);
    await backendApi.onHealth(b);
    offA(); // the replaced subscription must not end the newer one
    demoBackend.tickMs = 1;
    await backendApi.checkHealth("/dev/sdb");
    expect(a).not.toHaveBeenCalled();
    expect(b).toHaveBeenCalled();
  });

  it("has a healthy, a slow and a failing disk and a destination on the source", async () => {
    demoBackend.tickMs = 1;
    const disks = await backendApi.disks();
    const verdicts = await Promise.all(disks.map(async (d) => (await backendApi.checkHealth(d.path)).verdict));
    expect(new Set(verdicts)).toEqual(new Set(["healthy", "slow", "failing"]));
    const targets = await backendApi.targets("/dev/sdb");
    expect(targets.some((t) => t.on_source)).toBe(true);
    expect(targets.some((t) => t.free < disks[0]!.size)).toBe(true);
  });

  it("a stop part way cancels the copy", async () => {
    demoBackend.tickMs = 2;
    const run = backendApi.startCopy("/dev/sdc", "/media/ana/Backup/x.img", false);
    await new Promise((r) => setTimeout(r, 10));
    await backendApi.stop();
    const result = await run;
    expect(result.outcome).toBe("cancelled");
    expect(result.last.finished).toBeLessThan(result.last.size);
    expect(result.last.cells).toHaveLength(640);
  });

  it("a copy into a folder named cheio ends with a full destination", async () => {
    demoBackend.tickMs = 1;
    const result = await backendApi.startCopy("/dev/mmcblk0", "/media/ana/Backup/cheio/x.img", true);
    expect(result.outcome).toBe("destination-full");
  });

  it("the sample files include damaged, partial and deleted ones", async () => {
    demoBackend.tickMs = 1;
    const s = await backendApi.analyze("/media/ana/Backup/x.img", "Deleted", "No folder", "Found");
    expect(s.damaged).toBeGreaterThan(0);
    expect(s.partial).toBeGreaterThan(0);
    expect(s.deleted).toBeGreaterThan(0);
    expect(s.files).toBe(9);
  });
});

describe("qz-disk", () => {
  it("a test disk is named by the last path component", () => {
    expect(testDisk("/dev/loop7")).toEqual({
      path: "/dev/loop7",
      name: "loop7",
      size: 64 * 1024 * 1024,
      bus: "usb",
      removable: true,
      system: false,
      serial: "TEST",
      letters: [],
      fs: [],
      used: null,
    });
  });
});
