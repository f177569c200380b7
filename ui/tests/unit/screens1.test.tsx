// The rules of the first screens: choosing the disk, its health, the alert and the lab
// report, the copy's destination, and the copy with its map.
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import type { ComponentType } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { backendApi } from "../../src/backend/api";
import type {
  AboutInfo,
  CopyResult,
  CopySnapshot,
  DiskEntry,
  ExistingCopy,
  HealthReport,
  SmartReport,
  TargetEntry,
} from "../../src/backend/types";
import { blockText, DiskMap } from "../../src/components/diskmap/DiskMap";
import { cellAt, cellOrigin, cellState, cursorCell, drawMap, mapColumns, mapRows, problemAreas } from "../../src/components/diskmap/geometry";
import { formatDuration, msg, setLanguage } from "../../src/i18n";
import { alertSentences, AlertScreen } from "../../src/screens/alert/AlertScreen";
import { CopyScreen, copyRefusal } from "../../src/screens/copy/CopyScreen";
import { errorId } from "../../src/chrome/ErrorBox";
import { DestScreen, followingImagePath, imageFileName, imageNameTaken, numberedImagePath } from "../../src/screens/dest/DestScreen";
import { DiskScreen } from "../../src/screens/disk/DiskScreen";
import { HealthScreen } from "../../src/screens/health/HealthScreen";
import { copySeconds, smartSummary } from "../../src/screens/health/texts";
import { LabScreen } from "../../src/screens/lab/LabScreen";
import { diagnosisReport } from "../../src/screens/lab/report";
import type { ScreenProps } from "../../src/screens/types";
import { mergeRecovery, newRecoveryState, type RecoveryState } from "../../src/state/recovery";

// Isolates dropped, and the no-break spaces that keep a size with its unit read as spaces.
const plain = (t: string | null | undefined) => (t ?? "").replace(/[\u2066-\u2069]/g, "").replace(/\u00a0/g, " ");

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const DISK: DiskEntry = {
  path: "/dev/sdb",
  name: "Kingston DataTraveler",
  size: 32_000_000_000,
  bus: "usb",
  removable: true,
  system: false,
  serial: "AA00000000000123456789",
  letters: ["/media/ana/KING"],
  fs: ["FAT32"],
  used: 8_000_000_000,
};

const SMART_NONE: SmartReport = {
  unavailable: "not-supported",
  kind: "",
  verdict: "",
  power_on_hours: null,
  temperature_c: null,
  findings: [],
  attributes: [],
};

function health(over: Partial<HealthReport> = {}): HealthReport {
  return {
    verdict: "healthy",
    probe: "healthy",
    tried: 64,
    errors: 0,
    slow: 0,
    lost: false,
    cancelled: false,
    bytes_per_sec: 40_000_000,
    slowest_ms: 40,
    size: DISK.size,
    smart: SMART_NONE,
    ...over,
  };
}

function snapshot(over: Partial<CopySnapshot> = {}): CopySnapshot {
  return {
    phase: "copying",
    size: 1000,
    finished: 0,
    non_tried: 1000,
    non_trimmed: 0,
    non_scraped: 0,
    bad: 0,
    bad_areas: 0,
    pos: 0,
    cells: "?".repeat(640),
    rate: 100,
    elapsed_secs: 1,
    errors: 0,
    last_good_secs: 1,
    ...over,
  };
}

/** Renders a screen with a live record: merges land in it, switches are recorded. */
function mount(Screen: ComponentType<ScreenProps>, start: Partial<RecoveryState>, extra: Partial<ScreenProps> = {}) {
  let state: RecoveryState = { ...newRecoveryState(), ...start };
  const went: string[] = [];
  let view: ReturnType<typeof render> | null = null;
  const merge = vi.fn((patch, record) => {
    state = mergeRecovery(state, patch, record);
    // A merge while the first render commits is picked up by the rerender below.
    queueMicrotask(() => {
      if (view?.container.isConnected) view.rerender(ui());
    });
  });
  const ui = () => (
    <Screen state={state} merge={merge} go={(to) => went.push(to)} tech={false} about={null} restart={() => undefined} {...extra} />
  );
  view = render(ui());
  const v = view;
  return { view: v, went, merge, get state() { return state; } };
}

beforeEach(() => {
  setLanguage("en", false);
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
  vi.spyOn(backendApi, "onHealth").mockResolvedValue(() => undefined);
  vi.spyOn(backendApi, "onCopy").mockResolvedValue(() => undefined);
  vi.spyOn(backendApi, "stop").mockResolvedValue(null);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  document.documentElement.dir = "ltr";
});

describe("disk screen", () => {
  const sys: DiskEntry = { ...DISK, path: "/dev/nvme0n1", name: "Samsung 980", bus: "nvme", removable: false, system: true, fs: ["ext4", "vfat"], letters: ["/", "/boot/efi"], used: 400_000_000_000, size: 500_000_000_000 };
  const bare: DiskEntry = { ...DISK, path: "/dev/sdc", name: "Old disk", bus: "sata", removable: false, letters: [], fs: [], used: null, serial: "" };

  it("shows each disk as a radio card: kind, capacity, file systems, system chip", async () => {
    vi.spyOn(backendApi, "disks").mockResolvedValue([DISK, sys, bare]);
    mount(DiskScreen, {});
    const cards = await screen.findAllByRole("radio");
    expect(cards).toHaveLength(3);
    expect(plain(cards[0].querySelector(".dc-kind")!.textContent)).toBe("USB flash drive · /media/ana/KING");
    expect((cards[0].querySelector(".dc-bar > span") as HTMLElement).style.width).toBe("25%");
    expect(plain(cards[0].querySelector(".dc-cap")!.textContent)).toBe("32 GB8 GB used");
    expect([...cards[1].querySelectorAll(".chip")].map((c) => c.textContent)).toEqual(["ext4", "vfat", msg("disco-sistema")]);
    // No volume: an empty bar and "not mounted".
    expect((cards[2].querySelector(".dc-bar > span") as HTMLElement).style.width).toBe("0%");
    expect(cards[2].querySelector(".dc-cap")!.textContent).toContain(msg("disco-sem-letra"));
    expect(cards[2].querySelector(".dc-chips")).toBeNull();
  });

  it("warns about the system disk once chosen, and enables the check", async () => {
    vi.spyOn(backendApi, "disks").mockResolvedValue([DISK, sys]);
    mount(DiskScreen, {});
    const button = screen.getByRole("button", { name: msg("disco-verificar") });
    expect(button).toHaveProperty("disabled", true);
    expect(screen.getByText(msg("disco-selecione"))).toBeTruthy();
    fireEvent.click(await screen.findByRole("radio", { name: /Samsung 980/ }));
    expect(screen.getByText(msg("disco-sistema-aviso"))).toBeTruthy();
    expect(screen.getByText(msg("disco-so-leitura"))).toBeTruthy();
    expect(button).toHaveProperty("disabled", false);
    fireEvent.click(screen.getByRole("radio", { name: /Kingston/ }));
    expect(screen.queryByText(msg("disco-sistema-aviso"))).toBeNull();
  });

  it.each([
    ["no answer yet", null, false],
    ["an administrator", { version: "1", admin: true }, false],
    ["not an administrator", { version: "1", admin: false }, true],
  ] as [string, AboutInfo | null, boolean][])("admin notice: %s", async (_, about, shown) => {
    vi.spyOn(backendApi, "disks").mockResolvedValue([DISK]);
    mount(DiskScreen, {}, { about });
    await screen.findByRole("radio");
    expect(screen.queryByText(msg("disco-sem-admin")) !== null).toBe(shown);
  });

  it("without the password tool, the notice names the package instead of asking to reopen", async () => {
    vi.spyOn(backendApi, "disks").mockResolvedValue([DISK]);
    mount(DiskScreen, {}, { about: { version: "1", admin: false, no_password_tool: true } });
    await screen.findByRole("radio");
    expect(screen.queryByText(msg("disco-sem-admin"))).toBeNull();
    expect(screen.getByRole("alert").textContent).toBe(msg("disco-sem-pkexec"));
    expect(msg("disco-sem-pkexec")).toMatch(/pkexec.*policykit-1/);
  });

  it("a failed or empty list says no disk was found; refreshing asks again", async () => {
    const disks = vi.spyOn(backendApi, "disks").mockRejectedValueOnce({ code: "io", detail: "" }).mockResolvedValueOnce([]);
    mount(DiskScreen, {});
    expect(await screen.findByText(msg("disco-nenhum"))).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: msg("disco-atualizar") }));
    expect(screen.getByText(msg("disco-procurando"))).toBeTruthy();
    expect(await screen.findByText(msg("disco-nenhum"))).toBeTruthy();
    expect(disks).toHaveBeenCalledTimes(2);
  });

  it("a qz-disk test disk is added, but one the system lists keeps the system's entry", async () => {
    vi.spyOn(backendApi, "disks").mockResolvedValue([bare]);
    mount(DiskScreen, {});
    await screen.findByRole("radio");
    act(() => {
      window.dispatchEvent(new CustomEvent("qz-disk", { detail: "/dev/loop7" }));
      window.dispatchEvent(new CustomEvent("qz-disk", { detail: "/dev/sdc" }));
    });
    const cards = screen.getAllByRole("radio");
    expect(cards.map((c) => c.getAttribute("data-path"))).toEqual(["/dev/sdc", "/dev/loop7"]);
    expect(cards[0].textContent).toContain("Old disk");
    expect(cards[1].textContent).toContain("loop7");
  });

  it("the same disk keeps its record; another disk starts a new one", async () => {
    vi.spyOn(backendApi, "disks").mockResolvedValue([DISK, bare]);
    const h = health();
    const m = mount(DiskScreen, { disk: DISK, health: h, fragile: true });
    await screen.findAllByRole("radio");
    const before = m.state.startedAt;
    fireEvent.click(screen.getByRole("button", { name: msg("disco-verificar") }));
    expect(m.state.health).toBe(h);
    expect(m.went).toEqual(["health"]);
    fireEvent.click(await screen.findByRole("radio", { name: /Old disk/ }));
    fireEvent.click(screen.getByRole("button", { name: msg("disco-verificar") }));
    expect(m.state.disk).toBe(bare);
    expect(m.state.health).toBeNull();
    expect(m.state.fragile).toBe(false);
    expect(m.state.startedAt).not.toBe(before);
  });
});

describe("health screen", () => {
  const smartBad: SmartReport = {
    unavailable: null,
    kind: "ata",
    verdict: "bad",
    power_on_hours: 12_345,
    temperature_c: 38,
    findings: [
      { code: "pending", severity: "bad", n: 8, name: "" },
      { code: "hot", severity: "attention", n: 58, name: "" },
    ],
    attributes: [
      { id: 5, name: "Reallocated_Sector_Ct", current: 100, worst: 100, threshold: 36, raw: 0 },
      { id: 190, name: "Airflow_Temperature_Cel", current: 62, worst: 40, threshold: null, raw: 38 },
    ],
  };
  it.each([
    ["healthy", health(), "green", "ok", "saude-titulo-healthy", "saude-texto-healthy"],
    ["slow", health({ verdict: "slow", probe: "slow", slow: 3 }), "amber", "warn", "saude-titulo-slow", "saude-texto-slow"],
    ["failing", health({ verdict: "failing", probe: "failing", errors: 4 }), "red", "danger", "saude-titulo-failing", "saude-texto-failing"],
    ["failing by the disk's record", health({ verdict: "failing", probe: "healthy", smart: smartBad }), "red", "danger", "saude-titulo-failing", "saude-texto-smart-bad"],
    ["lost", health({ verdict: "failing", probe: "failing", lost: true }), "red", "danger", "saude-sumiu-titulo", "saude-sumiu"],
  ])("%s: lamp, chip, heading and text", (_, report, lamp, tone, title, text) => {
    vi.spyOn(backendApi, "checkHealth");
    const m = mount(HealthScreen, { disk: DISK, health: report });
    expect(backendApi.checkHealth).not.toHaveBeenCalled();
    expect(screen.getByRole("img", { name: msg("saude-semaforo-" + lamp) })).toBeTruthy();
    expect(document.querySelectorAll(".lamp.lit")).toHaveLength(1);
    expect(document.querySelector(".lamp.lit")!.classList.contains("lamp-" + lamp)).toBe(true);
    expect(document.querySelector(".verdict .chip")!.className).toContain("chip-" + tone);
    expect(screen.getByRole("heading", { name: msg(title) })).toBeTruthy();
    expect(plain(document.querySelector(".verdict-text")!.textContent)).toBe(
      plain(msg("saude-disco", { disco: DISK.name, tamanho: "32 GB" })) + " " + msg(text),
    );
    // The note about the copy is for disks that are not failing; the way on follows the verdict.
    expect(screen.queryByText(msg("saude-nota-copia")) !== null).toBe(report.verdict !== "failing");
    const actions = [...document.querySelectorAll(".footer-end button")].map((b) => b.textContent);
    const expected = report.lost ? "tentar-de-novo" : report.verdict === "failing" ? "saude-o-que-fazer" : "saude-continuar";
    expect(actions).toEqual([msg(expected)]);
    fireEvent.click(document.querySelector(".footer-end button")!);
    if (!report.lost) expect(m.went).toEqual([report.verdict === "failing" ? "alert" : "dest"]);
  });

  it("metrics: bad counts marked; no rate gives dashes", () => {
    mount(HealthScreen, { disk: DISK, health: health({ errors: 2, slow: 0, bytes_per_sec: 0 }) });
    const metrics = [...document.querySelectorAll(".metric")];
    expect(metrics.map((m) => m.className)).toEqual(["metric bad", "metric good", "metric", "metric"]);
    expect(metrics[2].querySelector(".metric-value")!.textContent).toBe("—");
    expect(metrics[3].querySelector(".metric-value")!.textContent).toBe("—");
    expect(metrics[3].querySelector(".metric-hint")!.textContent).toBe(msg("saude-met-tempo-incerto"));
  });

  it("the copy time: estimated from the probe's speed, or not at all once points failed", () => {
    // A failing disk read fast where it read at all: 64 MiB at 64 MiB/s would promise a second.
    const fast = 64 * 1024 * 1024;
    const cases: [Partial<HealthReport>, number | null][] = [
      [{ errors: 0, lost: false, bytes_per_sec: 100e6, size: 32e9 }, 320],
      [{ errors: 0, lost: false, bytes_per_sec: fast, size: fast }, 1],
      [{ errors: 1, lost: false, bytes_per_sec: fast, size: fast }, null],
      [{ errors: 0, lost: true, bytes_per_sec: fast, size: fast }, null],
      [{ errors: 0, lost: false, bytes_per_sec: 0, size: fast }, null],
      [{ errors: 0, lost: false, bytes_per_sec: null, size: fast }, null],
      [{ errors: 0, lost: false, bytes_per_sec: fast, size: 0 }, null],
    ];
    for (const [h, want] of cases) expect([h, copySeconds(health(h))]).toEqual([h, want]);
    // A small disk read fast is "under a minute", never "≈ 0 s".
    for (const [size, shown] of [[32e9, "≈ " + formatDuration(320)], [64e6, "< " + formatDuration(60)]] as const) {
      cleanup();
      mount(HealthScreen, { disk: DISK, health: health({ errors: 0, slow: 0, bytes_per_sec: 100e6, size }) });
      const time = [...document.querySelectorAll(".metric")][3]!;
      expect(time.querySelector(".metric-value")!.textContent).toBe(shown);
      expect(time.querySelector(".metric-hint")!.textContent).toBe(msg("saude-met-tempo-h"));
    }
  });

  it.each(["not-supported", "bridge", "disabled", "invalid", "access-denied", "io"])("S.M.A.R.T. unavailable (%s)", (reason) => {
    mount(HealthScreen, { disk: DISK, health: health({ smart: { ...SMART_NONE, unavailable: reason } }) });
    expect(document.querySelector(".smart-none")!.textContent).toBe(msg("smart-titulo") + msg("smart-indisponivel-" + reason));
  });

  it.each([
    ["good", "ok", [], "smart-ok"],
    ["attention", "warn", [{ code: "hot", severity: "attention", n: 58, name: "" }], null],
    ["bad", "danger", smartBad.findings, null],
  ] as const)("S.M.A.R.T. %s: chip, facts and findings", (verdict, tone, findings, okText) => {
    mount(HealthScreen, { disk: DISK, health: health({ smart: { ...smartBad, verdict, findings: [...findings] } }) });
    expect(document.querySelector(".smart-head .chip")!.className).toContain("chip-" + tone);
    expect(plain(document.querySelector(".smart-facts")!.textContent)).toBe("Powered on: 12,345 hrTemperature: 38°C");
    if (okText) expect(screen.getByText(msg(okText))).toBeTruthy();
    const items = [...document.querySelectorAll(".findings li")];
    expect(items.map((li) => li.className)).toEqual(findings.map((f) => (f.severity === "bad" ? "bad" : "attention")));
    expect(document.querySelector(".smart-table")).toBeNull(); // technical mode only
  });

  it("technical mode: attribute table with a dash for no threshold, and the details", () => {
    mount(HealthScreen, { disk: DISK, health: health({ smart: smartBad, tried: 1234, slowest_ms: 2500 }) }, { tech: true });
    const rows = [...document.querySelectorAll(".smart-table tbody tr")].map((r) => [...r.children].map((c) => c.textContent));
    expect(rows).toEqual([
      ["5", "Reallocated_Sector_Ct", "100", "100", "36", "0"],
      ["190", "Airflow_Temperature_Cel", "62", "40", "—", "38"],
    ]);
    const dd = [...document.querySelectorAll(".tech-details dd")].map((d) => d.textContent);
    expect(dd).toEqual(["/dev/sdb", DISK.serial, "1,234 × 1 MiB", "2,500 ms"]);
  });

  it("runs the check, shows its progress, and merges the verdict with the fragile flag", async () => {
    let progress: ((p: { done: number; total: number }) => void) | null = null;
    vi.spyOn(backendApi, "onHealth").mockImplementation((h) => {
      progress = h;
      return Promise.resolve(() => undefined);
    });
    const reply = deferred<HealthReport>();
    const check = vi.spyOn(backendApi, "checkHealth").mockReturnValue(reply.promise);
    const m = mount(HealthScreen, { disk: DISK });
    expect(check).toHaveBeenCalledWith("/dev/sdb");
    expect(plain(screen.getByText(/points read/).textContent)).toBe("0 of 64 points read");
    act(() => progress!({ done: 12, total: 48 }));
    expect(plain(screen.getByText(/points read/).textContent)).toBe("12 of 48 points read");
    expect(screen.getByRole("progressbar").getAttribute("aria-valuenow")).toBe("25");
    await act(async () => reply.resolve(health({ verdict: "slow", probe: "slow" })));
    expect(m.state.health?.verdict).toBe("slow");
    expect(m.state.fragile).toBe(true);
  });

  it("Cancel stops the check and goes back at once; the cancelled reply is never a verdict", async () => {
    const reply = deferred<HealthReport>();
    vi.spyOn(backendApi, "checkHealth").mockReturnValue(reply.promise);
    const m = mount(HealthScreen, { disk: DISK });
    fireEvent.click(screen.getByRole("button", { name: msg("cancelar") }));
    expect(backendApi.stop).toHaveBeenCalled();
    expect(m.went).toEqual(["disk"]);
    await act(async () => reply.resolve(health({ cancelled: true, tried: 5 })));
    expect(m.state.health).toBeNull();
  });

  it("a late reply for a record the user has left is dropped", async () => {
    const reply = deferred<HealthReport>();
    vi.spyOn(backendApi, "checkHealth").mockReturnValue(reply.promise);
    const m = mount(HealthScreen, { disk: DISK });
    const [, record] = m.merge.mock.calls[0];
    expect(record).toBe(m.state.startedAt);
    // Another disk was chosen meanwhile: a new record replaced this one.
    const other = { ...newRecoveryState(new Date(m.state.startedAt.getTime())), disk: { ...DISK, path: "/dev/sdc" } };
    const merged = mergeRecovery(other, { health: health({ verdict: "failing" }) }, record);
    expect(merged).toBe(other);
    expect(merged.health).toBeNull();
  });

  it("a check refused for want of the password tool names the package", async () => {
    vi.spyOn(backendApi, "checkHealth").mockRejectedValue({ code: "access-denied", detail: "could not start pkexec" });
    mount(HealthScreen, { disk: DISK }, { about: { version: "1", admin: false, no_password_tool: true } });
    expect(await screen.findByText(msg("erro-sem-pkexec"))).toBeTruthy();
    expect(screen.queryByText(msg("erro-access-denied"))).toBeNull();
  });

  it("a refused check shows its error; Try again runs it once more", async () => {
    const check = vi.spyOn(backendApi, "checkHealth").mockRejectedValueOnce({ code: "access-denied", detail: "" }).mockResolvedValueOnce(health());
    mount(HealthScreen, { disk: DISK });
    expect(await screen.findByText(msg("erro-access-denied"))).toBeTruthy();
    expect(screen.getByRole("heading", { name: msg("saude-erro-titulo") })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: msg("tentar-de-novo") }));
    expect(await screen.findByRole("img", { name: msg("saude-semaforo-green") })).toBeTruthy();
    expect(check).toHaveBeenCalledTimes(2);
  });
});

describe("alert screen", () => {
  const finding = { code: "pending", severity: "bad", n: 8, name: "" };
  it.each([
    ["probe errors only", health({ verdict: "failing", errors: 5, tried: 48 }), ["alerta-texto", "alerta-risco"]],
    ["the disk's record only", health({ verdict: "failing", smart: { ...SMART_NONE, unavailable: null, verdict: "bad", findings: [finding] } }), ["alerta-texto-smart", "alerta-risco"]],
    ["both", health({ verdict: "failing", errors: 1, smart: { ...SMART_NONE, unavailable: null, verdict: "bad", findings: [finding] } }), ["alerta-texto", "alerta-texto-smart", "alerta-risco"]],
    ["a bad record without findings", health({ verdict: "failing", smart: { ...SMART_NONE, unavailable: null, verdict: "bad" } }), ["alerta-risco"]],
  ] as [string, HealthReport, string[]][])("%s", (_, h, ids) => {
    const texts = alertSentences(h);
    expect(texts).toHaveLength(ids.length);
    if (ids.includes("alerta-texto")) expect(texts[0]).toBe(msg("alerta-texto", { erros: h.errors, total: h.tried }));
    if (ids.includes("alerta-texto-smart")) expect(texts[ids.indexOf("alerta-texto-smart")]).toBe(msg("alerta-texto-smart", { motivo: msg("smart-f-pending", { n: 8, nome: "" }) }));
    expect(texts[texts.length - 1]).toBe(msg("alerta-risco"));
  });

  it("the fragile copy needs the consent; the first consent date is kept", () => {
    const m = mount(AlertScreen, { disk: DISK, health: health({ verdict: "failing", errors: 2 }) });
    const go = screen.getByRole("button", { name: msg("alerta-continuar-fragil") });
    expect(go).toHaveProperty("disabled", true);
    const box = screen.getByRole("checkbox");
    fireEvent.keyDown(box, { key: " " });
    expect(box.getAttribute("aria-checked")).toBe("true");
    fireEvent.keyDown(box, { key: "Enter" });
    expect(box.getAttribute("aria-checked")).toBe("false");
    fireEvent.click(box);
    fireEvent.click(go);
    expect(m.state.consentAt).toBeInstanceOf(Date);
    expect(m.state.fragile).toBe(true);
    expect(m.went).toEqual(["dest"]);
    cleanup();
    const first = new Date(2020, 0, 2);
    const again = mount(AlertScreen, { disk: DISK, consentAt: first, health: health({ verdict: "failing" }) });
    expect(screen.getByRole("checkbox").getAttribute("aria-checked")).toBe("true");
    fireEvent.click(screen.getByRole("button", { name: msg("alerta-continuar-fragil") }));
    expect(again.state.consentAt).toBe(first);
  });
});

describe("diagnosis report", () => {
  const now = new Date(2026, 11, 17, 9, 5);
  const date = new Intl.DateTimeFormat("en-US", { dateStyle: "short", timeStyle: "short" }).format(now);
  const smart: SmartReport = {
    unavailable: null,
    kind: "ata",
    verdict: "bad",
    power_on_hours: 12_345,
    temperature_c: 41,
    findings: [{ code: "past-threshold", severity: "bad", n: 0, name: "Spin_Retry_Count" }],
    attributes: [
      { id: 5, name: "Reallocated_Sector_Ct", current: 100, worst: 100, threshold: 36, raw: 1234567 },
      { id: 194, name: "Temperature_Celsius", current: 41, worst: 55, threshold: null, raw: 41 },
    ],
  };

  it("reads line by line as the lab expects", () => {
    const h = health({ verdict: "failing", probe: "failing", errors: 1234, tried: 5000, slow: 7, slowest_ms: 12000, bytes_per_sec: 912_000, smart });
    expect(diagnosisReport(DISK, h, now).split("\n")).toEqual([
      "Disk diagnosis report",
      "",
      `Date: ${date}`,
      "Disk: Kingston DataTraveler (32\u00a0GB)",
      "Serial number: AA00000000000123456789",
      "Device: /dev/sdb",
      "Health: Physical fault",
      "Points with errors: 1234 / 5000",
      "Slow reads: 7 (Slowest read: 12000 ms)",
      "Read speed: 912\u00a0KB/s",
      "",
      "S.M.A.R.T. record: Damage recorded · Powered on: 12,345 hr · Temperature: 41°C",
      "- " + msg("smart-f-past-threshold", { nome: "Spin_Retry_Count", n: 0 }).replace(/[\u2066-\u2069]/g, ""),
      "",
      "    5 Reallocated_Sector_Ct      100 100 36 1234567",
      "  194 Temperature_Celsius        41 55 - 41",
    ]);
  });

  it("without a serial, a rate or a record", () => {
    const text = diagnosisReport({ ...DISK, serial: "" }, health({ bytes_per_sec: null }), now);
    expect(text).not.toMatch(/[\u2066-\u2069]/);
    const lines = text.split("\n");
    expect(lines[4]).toBe("Serial number: —");
    expect(lines[9]).toBe("Read speed: —");
    expect(lines[11]).toBe("S.M.A.R.T. record: " + msg("smart-indisponivel-not-supported"));
    // No address is published: the report ends with its last item, not a made-up address.
    expect(lines.slice(12)).toEqual([]);
    expect(smartSummary({ ...smart, power_on_hours: null, temperature_c: null, findings: [] })).toBe("Damage recorded");
  });

  it("in Arabic holds no direction mark, which the report file would show as U+FFFD", () => {
    setLanguage("ar", false);
    try {
      const text = diagnosisReport(DISK, health({ bytes_per_sec: 912_000, smart }), now);
      expect(text).not.toMatch(/[\u061c\u200e\u200f\u2066-\u2069]/);
    } finally {
      setLanguage("en", false);
    }
  });
});

describe("lab screen", () => {
  const failing = health({ verdict: "failing", errors: 3 });
  const target = (on_source: boolean): TargetEntry => ({ root: "/media/x", label: "", fs: "vfat", total: 1e10, free: 1e9, removable: true, on_source, folder: "/media/x", writable: true });

  it("checks the folder first and never writes onto the disk being diagnosed", async () => {
    vi.spyOn(backendApi, "pickFolder").mockResolvedValue("/media/ana/KING/reports");
    const free = vi.spyOn(backendApi, "freeSpace").mockResolvedValue(target(true));
    const write = vi.spyOn(backendApi, "writeReport");
    mount(LabScreen, { disk: DISK, health: failing });
    fireEvent.click(screen.getByRole("button", { name: msg("lab-salvar") }));
    expect(await screen.findByText(msg("erro-destination-on-source"))).toBeTruthy();
    expect(free).toHaveBeenCalledWith("/media/ana/KING/reports", "/dev/sdb");
    expect(write).not.toHaveBeenCalled();
  });

  it("writes the report under its name and offers to show it", async () => {
    vi.spyOn(backendApi, "pickFolder").mockResolvedValue("/home/ana");
    vi.spyOn(backendApi, "freeSpace").mockResolvedValue(target(false));
    const write = vi.spyOn(backendApi, "writeReport").mockResolvedValue("/home/ana/report.txt");
    const show = vi.spyOn(backendApi, "showPath").mockResolvedValue(null);
    Element.prototype.scrollIntoView = vi.fn();
    mount(LabScreen, { disk: { ...DISK, name: "Kingston: Data/Traveler?" }, health: failing });
    fireEvent.click(screen.getByRole("button", { name: msg("lab-salvar") }));
    const link = await screen.findByRole("button", { name: "/home/ana/report.txt" });
    const [dest, name, text] = write.mock.calls[0];
    expect(dest).toBe("/home/ana");
    expect(name).toMatch(/^Dunmarrow diagnosis - Kingston Data Traveler \d{4}-\d\d-\d\d$/);
    expect(text.split("\n")[0]).toBe("Disk diagnosis report");
    fireEvent.click(link);
    expect(show).toHaveBeenCalledWith("/home/ana/report.txt");
  });

  it("a folder no volume holds (a network share) still gets the report; other answers stop it", async () => {
    vi.spyOn(backendApi, "pickFolder").mockResolvedValue("/net/lab");
    const free = vi.spyOn(backendApi, "freeSpace").mockRejectedValueOnce({ code: "not-found", detail: "" });
    const write = vi.spyOn(backendApi, "writeReport").mockResolvedValue("/net/lab/report.txt");
    Element.prototype.scrollIntoView = vi.fn();
    mount(LabScreen, { disk: DISK, health: failing });
    fireEvent.click(screen.getByRole("button", { name: msg("lab-salvar") }));
    expect(await screen.findByRole("button", { name: "/net/lab/report.txt" })).toBeTruthy();
    expect(write.mock.calls[0][0]).toBe("/net/lab");
    expect(screen.queryByRole("alert")).toBeNull();
    free.mockRejectedValueOnce({ code: "io", detail: "" });
    fireEvent.click(screen.getByRole("button", { name: msg("lab-salvar") }));
    expect(await screen.findByText(msg("erro-io"))).toBeTruthy();
    expect(write).toHaveBeenCalledTimes(1);
  });

  it("a cancelled picker does nothing; a refused write shows the error and can be retried", async () => {
    const pick = vi.spyOn(backendApi, "pickFolder").mockResolvedValueOnce(null).mockResolvedValueOnce("/home/ana");
    vi.spyOn(backendApi, "freeSpace").mockResolvedValue(target(false));
    const write = vi.spyOn(backendApi, "writeReport").mockRejectedValue({ code: "destination-full", detail: "" });
    mount(LabScreen, { disk: DISK, health: failing });
    fireEvent.click(screen.getByRole("button", { name: msg("lab-salvar") }));
    await waitFor(() => expect(pick).toHaveBeenCalledTimes(1));
    expect(write).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: msg("lab-salvar") }));
    expect(await screen.findByText(msg("erro-destination-full"))).toBeTruthy();
    expect(screen.getByRole("button", { name: msg("lab-salvar") })).toHaveProperty("disabled", false);
  });

  it("a folder the user may not write is named as the fault, never the disk", async () => {
    vi.spyOn(backendApi, "pickFolder").mockResolvedValue("/root/reports");
    vi.spyOn(backendApi, "freeSpace").mockResolvedValue(target(false));
    vi.spyOn(backendApi, "writeReport").mockRejectedValue({ code: "access-denied", detail: "Permission denied (os error 13)" });
    mount(LabScreen, { disk: DISK, health: failing });
    fireEvent.click(screen.getByRole("button", { name: msg("lab-salvar") }));
    expect(await screen.findByText(msg("erro-access-denied-pasta"))).toBeTruthy();
    expect(screen.queryByText(msg("erro-access-denied"))).toBeNull();
  });

  // Technical mode adds the desktop's own words after the path, never between "here:" and it.
  it.each([
    [false, " /home/ana/report.txt"],
    [true, " /home/ana/report.txt (xdg-open: no method available)"],
  ])("a report the desktop cannot show is said so, with where it is (technical: %s)", async (tech, rest) => {
    vi.spyOn(backendApi, "pickFolder").mockResolvedValue("/home/ana");
    vi.spyOn(backendApi, "freeSpace").mockResolvedValue(target(false));
    vi.spyOn(backendApi, "writeReport").mockResolvedValue("/home/ana/report.txt");
    vi.spyOn(backendApi, "showPath").mockRejectedValue({ code: "device-lost", detail: "xdg-open: no method available" });
    Element.prototype.scrollIntoView = vi.fn();
    mount(LabScreen, { disk: DISK, health: failing }, { tech });
    fireEvent.click(screen.getByRole("button", { name: msg("lab-salvar") }));
    fireEvent.click(await screen.findByRole("button", { name: "/home/ana/report.txt" }));
    const alert = await screen.findByRole("alert");
    expect(plain(alert.textContent)).toBe(msg("abrir-falhou") + rest);
  });
});

describe("access-denied names what was refused", () => {
  it.each([
    ["disk", "erro-access-denied"],
    ["folder", "erro-access-denied-pasta"],
    ["image", "erro-access-denied-imagem"],
  ] as const)("%s: %s", (refused, id) => {
    expect(errorId({ code: "access-denied", detail: "" }, refused)).toBe(id);
    // Every other code keeps its one message.
    expect(errorId({ code: "destination-full", detail: "" }, refused)).toBe("erro-destination-full");
    // Without the password tool only a disk's refusal changes: a folder or an image is the user's own matter.
    expect(errorId({ code: "access-denied", detail: "" }, refused, true)).toBe(refused === "disk" ? "erro-sem-pkexec" : id);
  });

  it("a copy refused with the disk helper running is the folder's fault, without it the disk's", () => {
    expect(copyRefusal({ version: "1", admin: true })).toBe("folder");
    expect(copyRefusal({ version: "1", admin: false })).toBe("disk");
    expect(copyRefusal(null)).toBe("disk");
  });
});

describe("image file name", () => {
  it.each([
    [{ name: "WD Elements 25A2", serial: "" }, "WD Elements 25A2.img"],
    [{ name: "WD Elements 25A2", serial: "WX31A84K2NPL" }, "WD Elements 25A2-A84K2NPL.img"],
    [{ name: "SD", serial: "0x9a" }, "SD-0x9a.img"],
    [{ name: "***", serial: "" }, "disk.img"],
    [{ name: "?!", serial: "AB:CD" }, "disk-AB CD.img"],
    [{ name: "Disco/Óptico", serial: "!!!" }, "Disco Óptico-disk.img"],
    // Without a model the disk is named by its path: only the device's own name, no blank.
    [{ name: "/dev/loop0", path: "/dev/loop0", serial: "" }, "loop0.img"],
    [{ name: "/dev/nvme0n1", path: "/dev/nvme0n1", serial: "S4EWNX0R" }, "nvme0n1-S4EWNX0R.img"],
    [{ name: "Generic Card", path: "/dev/sdc", serial: "" }, "Generic Card.img"],
  ])("%j gives %s", (disk, name) => {
    expect(imageFileName(disk)).toBe(name);
  });

  it.each([
    ["/m/Dunmarrow/SD-0x9a.img", 2, "/m/Dunmarrow/SD-0x9a (2).img"],
    ["/m/Dunmarrow/SD-0x9a.img", 3, "/m/Dunmarrow/SD-0x9a (3).img"],
    ["/m/a.b/disk", 2, "/m/a.b/disk (2)"],
    ["D:\\x\\loop0.img", 2, "D:\\x\\loop0 (2).img"],
  ])("%s numbered %i is %s", (image, n, want) => {
    expect(numberedImagePath(image, n)).toBe(want);
  });
});

describe("destination screen", () => {
  const vol = (root: string, free: number, over: Partial<TargetEntry> = {}): TargetEntry => ({ root, label: "", fs: "ext4", total: 2 * free, free, removable: false, on_source: false, folder: root, writable: true, ...over });

  it("chooses the first volume off the source with room; disabled rows ignore clicks", async () => {
    vi.spyOn(backendApi, "targets").mockResolvedValue([
      vol("/media/ana/KING", 9e10, { on_source: true, label: "KING", removable: true, fs: "vfat" }),
      vol("/", 1e9),
      vol("/media/ana/Backup", 5e11, { label: "Backup", fs: "ntfs" }),
    ]);
    const existing = vi.spyOn(backendApi, "existingCopy").mockResolvedValue(null);
    const m = mount(DestScreen, { disk: DISK, health: health() });
    const rows = await screen.findAllByRole("radio");
    await waitFor(() => expect(rows[2].getAttribute("aria-checked")).toBe("true"));
    expect(rows.map((r) => [r.getAttribute("aria-checked"), r.getAttribute("aria-disabled")])).toEqual([
      ["false", "true"],
      ["false", "true"],
      ["true", "false"],
    ]);
    expect(rows[0].textContent).toContain(msg("destino-no-disco"));
    expect(rows[0].textContent).toContain(msg("origem-disco"));
    expect(plain(rows[1].textContent)).toContain("1 GB free · not enough space");
    expect(rows[2].querySelector(".dest-name")!.textContent).toBe("Backup (/media/ana/Backup)");
    expect(rows[2].querySelector(".dest-sub")!.textContent).toBe("ntfs");
    fireEvent.click(rows[1]);
    expect(rows[1].getAttribute("aria-checked")).toBe("false");
    const path = "/media/ana/Backup/Dunmarrow/Kingston DataTraveler-23456789.img";
    expect(screen.getByText(path)).toBeTruthy();
    // No copy at that name: the disk itself is never read to compare.
    expect(existing).toHaveBeenCalledWith(path);
    expect(existing.mock.calls.filter((c) => c[1] !== undefined)).toEqual([]);
    fireEvent.click(screen.getByRole("button", { name: msg("destino-botao") }));
    expect(m.state.image).toBe(path);
    expect(m.went).toEqual(["copy"]);
  });

  it("with nothing roomy enough nothing is chosen, but a folder can be added", async () => {
    vi.spyOn(backendApi, "targets").mockResolvedValue([vol("/", 1e9)]);
    vi.spyOn(backendApi, "existingCopy").mockResolvedValue({ finished: 250, size: 1000, complete: false });
    vi.spyOn(backendApi, "pickFolder").mockResolvedValue("/mnt/big/copies");
    vi.spyOn(backendApi, "freeSpace").mockResolvedValue(vol("/mnt/big", 1e12, { label: "Big" }));
    mount(DestScreen, { disk: DISK, health: health() });
    await screen.findAllByRole("radio");
    expect(screen.getByRole("button", { name: msg("destino-botao") })).toHaveProperty("disabled", true);
    fireEvent.click(screen.getByRole("button", { name: msg("destino-outra-pasta") }));
    const row = await screen.findByRole("radio", { name: /\/mnt\/big\/copies/ });
    expect(row.getAttribute("aria-checked")).toBe("true");
    await waitFor(() => expect(row.querySelector(".dest-sub")!.textContent).toMatch(/^Big \(\/mnt\/big\) · /));
    expect(screen.getByText("/mnt/big/copies/Kingston DataTraveler-23456789.img")).toBeTruthy();
    // An incomplete copy there: the note says how far it got and the button continues it.
    expect(plain((await screen.findByText(/partial copy/)).textContent)).toContain("25.0%");
    expect(screen.getByRole("button", { name: msg("destino-botao-continuar") })).toHaveProperty("disabled", false);
  });

  it("a folder too small for the disk is never the choice: no route, nothing to start", async () => {
    vi.spyOn(backendApi, "targets").mockResolvedValue([vol("/", 1e9)]);
    vi.spyOn(backendApi, "existingCopy").mockResolvedValue(null);
    vi.spyOn(backendApi, "pickFolder").mockResolvedValue("/mnt/small/copies");
    vi.spyOn(backendApi, "freeSpace").mockResolvedValue(vol("/mnt/small", 5e9));
    const m = mount(DestScreen, { disk: DISK, health: health() });
    await screen.findAllByRole("radio");
    fireEvent.click(screen.getByRole("button", { name: msg("destino-outra-pasta") }));
    const row = await screen.findByRole("radio", { name: /\/mnt\/small\/copies/ });
    expect([row.getAttribute("aria-checked"), row.getAttribute("aria-disabled")]).toEqual(["false", "true"]);
    expect(plain(row.textContent)).toContain("5 GB free · not enough space");
    const start = screen.getByRole("button", { name: msg("destino-botao") });
    expect(start).toHaveProperty("disabled", true);
    expect(document.querySelector(".route")).toBeNull();
    fireEvent.click(start);
    fireEvent.click(row);
    expect(m.went).toEqual([]);
    expect(m.state.image).toBeNull();
  });

  it("back from a stopped copy, its place needs only the rest of the disk and is chosen again", async () => {
    const image = "/media/ana/Backup/Dunmarrow/Kingston DataTraveler-23456789.img";
    // 20 of 32 GB copied; 15 GB free there now, far too little for a new image.
    vi.spyOn(backendApi, "targets").mockResolvedValue([vol("/media/big", 1e12), vol("/media/ana/Backup", 15e9, { label: "Backup" })]);
    vi.spyOn(backendApi, "existingCopy").mockImplementation(async (p) => (p === image ? { finished: 20e9, size: 32e9, complete: false } : null));
    const m = mount(DestScreen, { disk: DISK, health: health(), image });
    await waitFor(() => expect(screen.getAllByRole("radio")[1].getAttribute("aria-checked")).toBe("true"));
    expect(screen.getAllByRole("radio").map((r) => r.getAttribute("aria-disabled"))).toEqual(["false", "false"]);
    expect(screen.getByText(image)).toBeTruthy();
    fireEvent.click(await screen.findByRole("button", { name: msg("destino-botao-continuar") }));
    expect(m.went).toEqual(["copy"]);
    cleanup();
    // Another place starts a new image there, and needs room for the whole disk.
    vi.spyOn(backendApi, "targets").mockResolvedValue([vol("/media/ana/Backup", 5e9, { label: "Backup" }), vol("/media/big", 1e12)]);
    const n = mount(DestScreen, { disk: DISK, health: health(), image });
    await waitFor(() => expect(screen.getAllByRole("radio")[1].getAttribute("aria-checked")).toBe("true"));
    expect(screen.getAllByRole("radio")[0].getAttribute("aria-disabled")).toBe("true");
    fireEvent.click(await screen.findByRole("button", { name: msg("destino-botao") }));
    expect(n.state.image).toBe("/media/big/Dunmarrow/Kingston DataTraveler-23456789.img");
  });

  // Copies already at a place, by path: whose disk each is (this one's or another's).
  const atPlaces = (copies: Record<string, { mine: boolean; copy: ExistingCopy }>) =>
    vi.spyOn(backendApi, "existingCopy").mockImplementation(async (p, source) => {
      const c = copies[p];
      return c === undefined || (source !== undefined && source !== null && !c.mine) ? null : c.copy;
    });

  it.each([
    ["this disk's copy stopped in an earlier run", { "": { mine: true, copy: { finished: 20e9, size: 32e9, complete: false } } }, "", true],
    ["another card's copy at the plain name", { "": { mine: false, copy: { finished: 32e9, size: 32e9, complete: true } } }, " (2)", false],
    [
      "this card's stopped copy after another card's",
      { "": { mine: false, copy: { finished: 32e9, size: 32e9, complete: true } }, " (2)": { mine: true, copy: { finished: 20e9, size: 32e9, complete: false } } },
      " (2)",
      true,
    ],
  ] as const)("a new run finds %s: the route shows the name really used", async (_, copies, suffix, continues) => {
    const base = "/media/ana/Backup/Dunmarrow/Kingston DataTraveler-23456789";
    atPlaces(Object.fromEntries(Object.entries(copies).map(([s, c]) => [`${base}${s}.img`, c])));
    // 15 GB free: room for the 12 GB left of a stopped copy, never for a whole new one.
    vi.spyOn(backendApi, "targets").mockResolvedValue([vol("/media/big", 1e12), vol("/media/ana/Backup", continues ? 15e9 : 1e12, { label: "Backup" })]);
    const m = mount(DestScreen, { disk: DISK, health: health() });
    const want = `${base}${suffix}.img`;
    const rows = await screen.findAllByRole("radio");
    if (continues) {
      // The place holding the copy is chosen over the roomier one, and says what it will do.
      await waitFor(() => expect(rows[1].getAttribute("aria-checked")).toBe("true"));
      expect(rows[1].getAttribute("aria-disabled")).toBe("false");
      expect(plain(rows[1].querySelector(".dest-sub")!.textContent)).toBe(`ext4 · ${plain(msg("destino-continua-aqui", { tamanho: "12 GB" }))}`);
      expect(plain(msg("destino-continua-aqui", { tamanho: "12 GB" }))).toBe("continues the copy already here, 12 GB left");
    } else {
      fireEvent.click(rows[1]);
      expect(rows[1].querySelector(".dest-sub")!.textContent).toBe("ext4");
    }
    expect(await screen.findByText(want)).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: msg(continues ? "destino-botao-continuar" : "destino-botao") }));
    expect([m.state.image, m.went]).toEqual([want, ["copy"]]);
  });

  it("the user's rights decide: a root the user may not write takes the image under the home, a volume the user may not write is disabled with its reason", async () => {
    vi.spyOn(backendApi, "targets").mockResolvedValue([
      vol("/media/root-owned", 1e12, { writable: false }),
      vol("/", 1e12, { folder: "/home/ana" }),
    ]);
    vi.spyOn(backendApi, "existingCopy").mockResolvedValue(null);
    vi.spyOn(backendApi, "pickFolder").mockResolvedValue("/srv/shared");
    vi.spyOn(backendApi, "freeSpace").mockResolvedValue(vol("/", 1e12, { folder: "/home/ana", writable: false }));
    mount(DestScreen, { disk: DISK, health: health() });
    const rows = await screen.findAllByRole("radio");
    await waitFor(() => expect(rows[1].getAttribute("aria-checked")).toBe("true"));
    expect(rows[0].getAttribute("aria-disabled")).toBe("true");
    expect(rows[0].querySelector(".dest-sub")!.textContent).toBe(msg("destino-sem-acesso"));
    expect(rows[0].textContent).toContain(msg("so-leitura"));
    expect(screen.getByText("/home/ana/Dunmarrow/Kingston DataTraveler-23456789.img")).toBeTruthy();
    // A folder the user may not write is shown with its reason and not taken.
    fireEvent.click(screen.getByRole("button", { name: msg("destino-outra-pasta") }));
    const added = await screen.findByRole("radio", { name: /\/srv\/shared/ });
    expect([added.getAttribute("aria-checked"), added.getAttribute("aria-disabled")]).toEqual(["false", "true"]);
    expect(rows[1].getAttribute("aria-checked")).toBe("true");
  });

  it("a folder on the source disk is refused at once", async () => {
    vi.spyOn(backendApi, "targets").mockResolvedValue([vol("/", 1e12)]);
    vi.spyOn(backendApi, "existingCopy").mockResolvedValue(null);
    vi.spyOn(backendApi, "pickFolder").mockResolvedValue("/media/ana/KING/x");
    const free = vi.spyOn(backendApi, "freeSpace").mockResolvedValue(vol("/media/ana/KING", 1e12, { on_source: true }));
    mount(DestScreen, { disk: DISK, health: health() });
    await waitFor(() => expect(screen.getByRole("radio").getAttribute("aria-checked")).toBe("true"));
    fireEvent.click(screen.getByRole("button", { name: msg("destino-outra-pasta") }));
    expect(await screen.findByText(msg("erro-destination-on-source"))).toBeTruthy();
    expect(free).toHaveBeenCalledWith("/media/ana/KING/x", "/dev/sdb");
    expect(screen.getAllByRole("radio")).toHaveLength(1);
    expect(screen.getByRole("radio").getAttribute("aria-checked")).toBe("true");
  });

  it("a complete copy starts over as the plain button; a late answer for another path is ignored", async () => {
    vi.spyOn(backendApi, "targets").mockResolvedValue([vol("/a", 1e12), vol("/b", 1e12)]);
    const first = deferred<{ finished: number; size: number; complete: boolean } | null>();
    vi.spyOn(backendApi, "existingCopy").mockImplementation((p) => (p.startsWith("/a") ? first.promise : Promise.resolve({ finished: 1, size: 1, complete: true })));
    mount(DestScreen, { disk: DISK, health: health(), fragile: true });
    const rows = await screen.findAllByRole("radio");
    fireEvent.click(rows[1]);
    expect(await screen.findByText(msg("destino-ja-completa"))).toBeTruthy();
    await act(async () => first.resolve({ finished: 1, size: 2, complete: false }));
    expect(screen.queryByText(/partial copy/)).toBeNull();
    expect(screen.getByRole("button", { name: msg("destino-botao") })).toBeTruthy();
    expect(screen.getByText(msg("destino-fragil"))).toBeTruthy();
  });

  it("the free space is asked again whenever the window comes back, for the volumes and the added folders", async () => {
    const targets = vi.spyOn(backendApi, "targets").mockResolvedValue([vol("/media/ana/Backup", 5e9, { label: "Backup" })]);
    vi.spyOn(backendApi, "existingCopy").mockResolvedValue(null);
    vi.spyOn(backendApi, "pickFolder").mockResolvedValue("/mnt/small/copies");
    const free = vi.spyOn(backendApi, "freeSpace").mockResolvedValue(vol("/mnt/small", 5e9));
    mount(DestScreen, { disk: DISK, health: health() });
    const rows = await screen.findAllByRole("radio");
    expect(plain(rows[0].textContent)).toContain("5 GB free · not enough space");
    fireEvent.click(screen.getByRole("button", { name: msg("destino-outra-pasta") }));
    const added = await screen.findByRole("radio", { name: /\/mnt\/small\/copies/ });
    expect(added.getAttribute("aria-disabled")).toBe("true");
    expect(targets).toHaveBeenCalledTimes(1);
    // The user makes room elsewhere and comes back to the window.
    targets.mockResolvedValue([vol("/media/ana/Backup", 5e11, { label: "Backup" })]);
    free.mockResolvedValue(vol("/mnt/small", 4e11));
    await act(async () => window.dispatchEvent(new Event("focus")));
    await waitFor(() => expect(plain(screen.getAllByRole("radio")[0].textContent)).toContain("500 GB free"));
    await waitFor(() => expect(screen.getByRole("radio", { name: /\/mnt\/small\/copies/ }).getAttribute("aria-disabled")).toBe("false"));
    expect(targets).toHaveBeenCalledTimes(2);
    expect(free).toHaveBeenLastCalledWith("/mnt/small/copies", "/dev/sdb");
    // Hidden, nothing is asked; shown again, it is.
    Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
    await act(async () => document.dispatchEvent(new Event("visibilitychange")));
    expect(targets).toHaveBeenCalledTimes(2);
    Object.defineProperty(document, "visibilityState", { value: "visible", configurable: true });
    await act(async () => document.dispatchEvent(new Event("visibilitychange")));
    expect(targets).toHaveBeenCalledTimes(3);
  });

  it("Back goes to the alert after a failing verdict, else to the health", async () => {
    vi.spyOn(backendApi, "targets").mockResolvedValue([]);
    for (const [verdict, to] of [["failing", "alert"], ["slow", "health"]] as const) {
      const m = mount(DestScreen, { disk: DISK, health: health({ verdict }) });
      fireEvent.click(screen.getByRole("button", { name: msg("voltar") }));
      expect(m.went).toEqual([to]);
      cleanup();
    }
  });
});

describe("copy screen", () => {
  function copyMount(start: Partial<RecoveryState> = {}) {
    let push: ((s: CopySnapshot) => void) | null = null;
    vi.spyOn(backendApi, "onCopy").mockImplementation((h) => {
      push = h;
      return Promise.resolve(() => undefined);
    });
    const calls: ReturnType<typeof deferred<CopyResult>>[] = [];
    const start_ = vi.spyOn(backendApi, "startCopy").mockImplementation(() => {
      const d = deferred<CopyResult>();
      calls.push(d);
      return d.promise;
    });
    const m = mount(CopyScreen, { disk: { ...DISK, size: 1000 }, image: "/media/b/x.img", fragile: false, ...start });
    return { m, push: (s: CopySnapshot) => act(() => push!(s)), calls, start: start_ };
  }
  const title = () => document.getElementById("screen-title")!.textContent;
  const pct = () => document.querySelector(".copy-pct")!.textContent;

  it("follows the phases, with the fragile pill and chip", async () => {
    const c = copyMount({ fragile: true });
    expect(c.start).toHaveBeenCalledWith("/dev/sdb", "/media/b/x.img", true);
    expect(screen.getByText(msg("copia-modo-fragil"))).toBeTruthy();
    for (const [phase, index] of [["copying", 0], ["trimming", 1], ["scraping", 2], ["retrying", 2]] as const) {
      c.push(snapshot({ phase, finished: 500, non_tried: 300, non_trimmed: 100, bad: 100 }));
      expect(title()).toBe(msg(`copia-fase-${index + 1}`));
      const pills = [...document.querySelectorAll(".phases li")];
      expect(pills.map((p) => p.className)).toEqual([0, 1, 2].map((i) => (i < index ? "done" : i === index ? "current" : "")));
      expect(pills[2].textContent).toContain(`(${msg("copia-etapa-3-fragil")})`);
    }
    expect(plain(document.querySelector(".figure.bad .figure-value")!.textContent)).toBe(`200 B · ${plain(msg("copia-areas", { n: 0 }))}`);
  });

  it("counts the problem areas as the map shows them", async () => {
    const c = copyMount();
    // Three runs of problem squares (to trim, to scrape, unreadable), one of them across a
    // row's end; the backend's own count knows only the unreadable run.
    const cells = "+*/+" + "?".repeat(58) + "-" + "*" + "+".repeat(570) + "/".repeat(8);
    c.push(snapshot({ finished: 500, non_tried: 300, non_trimmed: 100, bad: 100, bad_areas: 1, cells }));
    expect(plain(document.querySelector(".figure.bad .figure-value")!.textContent)).toBe(`200 B · ${plain(msg("copia-areas", { n: 3 }))}`);
    expect(problemAreas("?".repeat(640))).toBe(0);
    expect(problemAreas("-" + "+".repeat(638) + "*")).toBe(2);
  });

  it("the share never moves back and never reads 100 before every byte is copied", () => {
    const c = copyMount();
    c.push(snapshot({ finished: 400 }));
    expect(pct()).toBe("40%");
    c.push(snapshot({ finished: 300 }));
    expect(pct()).toBe("40%");
    expect(screen.getByRole("progressbar").getAttribute("aria-valuenow")).toBe("40");
    c.push(snapshot({ finished: 999, non_tried: 0, bad: 1 }));
    expect(pct()).toBe("99%");
    expect(screen.getByRole("progressbar").getAttribute("aria-valuenow")).toBe("99");
    expect((document.querySelector(".progress-fill") as HTMLElement).style.width).not.toBe("100%");
    c.push(snapshot({ finished: 1000, non_tried: 0 }));
    expect(pct()).toBe("100%");
  });

  it("pause, then continue from the same place", async () => {
    const c = copyMount();
    c.push(snapshot({ finished: 250, rate: 50 }));
    expect(plain(document.querySelectorAll(".figure-value")[2].textContent)).toBe(`${msg("copia-agora")} · 50 B/s`);
    fireEvent.click(screen.getByRole("button", { name: msg("pausar") }));
    expect(backendApi.stop).toHaveBeenCalled();
    await act(async () => c.calls[0].resolve({ outcome: "cancelled", image: "/media/b/x.img", last: snapshot({ finished: 260 }) }));
    expect(title()).toBe(msg("copia-pausada"));
    expect(screen.getByText(msg("copia-continua-depois"))).toBeTruthy();
    expect([...document.querySelectorAll(".figure-value")].slice(1, 3).map((f) => f.textContent)).toEqual(["—", "—"]);
    expect(pct()).toBe("26%");
    fireEvent.click(screen.getByRole("button", { name: msg("continuar") }));
    expect(c.start).toHaveBeenCalledTimes(2);
    expect(title()).toBe(msg("copia-fase-1"));
    expect(pct()).toBe("26%");
  });

  it.each([
    ["device-lost", "copia-sumiu-titulo", "copia-sumiu"],
    ["destination-full", "copia-cheio-titulo", "copia-cheio"],
  ])("%s keeps what was copied and offers to continue", async (outcome, heading, box) => {
    const c = copyMount();
    await act(async () => c.calls[0].resolve({ outcome: outcome as CopyResult["outcome"], image: "x", last: snapshot({ finished: 700 }) }));
    expect(title()).toBe(msg(heading));
    expect(screen.getByRole("alert").textContent).toBe(msg(box));
    expect(pct()).toBe("70%");
    expect(screen.getByRole("button", { name: msg("continuar") })).toBeTruthy();
  });

  it("a paused copy shows no block being read", async () => {
    const c = copyMount();
    c.push(snapshot({ finished: 250, pos: 250 }));
    expect(screen.getByText(msg("mapa-lendo"))).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: msg("pausar") }));
    await act(async () => c.calls[0].resolve({ outcome: "cancelled", image: "/media/b/x.img", last: snapshot({ finished: 260, pos: 260 }) }));
    expect(screen.queryByText(msg("mapa-lendo"))).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: msg("continuar") }));
    expect(screen.getByText(msg("mapa-lendo"))).toBeTruthy();
  });

  it("a destination folder refused by the system says so and leads back to the destinations", async () => {
    let state: RecoveryState = { ...newRecoveryState(), disk: { ...DISK, size: 1000 }, image: "/root/x.img" };
    vi.spyOn(backendApi, "startCopy").mockRejectedValue({ code: "access-denied", detail: "Permission denied (os error 13)" });
    const went: string[] = [];
    render(<CopyScreen state={state} merge={(p, g) => (state = mergeRecovery(state, p, g))} go={(to) => went.push(to)} tech={false} about={{ version: "1", admin: true }} restart={() => undefined} />);
    expect(await screen.findByText(msg("erro-access-denied-pasta"))).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: msg("voltar") }));
    expect(went).toEqual(["dest"]);
  });

  it("Continue on a destination still full says it is still full; the record tells the rail how the copy stopped", async () => {
    const c = copyMount();
    const full = { outcome: "destination-full" as const, image: "x", last: snapshot({ finished: 700 }) };
    await act(async () => c.calls[0].resolve(full));
    expect(screen.getByRole("alert").textContent).toBe(msg("copia-cheio"));
    expect(c.m.state.copyStop).toBe("stopped");
    fireEvent.click(screen.getByRole("button", { name: msg("continuar") }));
    expect(c.m.state.copyStop).toBeNull();
    await act(async () => c.calls[1].resolve(full));
    expect(title()).toBe(msg("copia-cheio-titulo"));
    expect(screen.getByRole("alert").textContent).toBe(msg("copia-cheio-ainda"));
    // So full that not even the map could be saved: the same words.
    fireEvent.click(screen.getByRole("button", { name: msg("continuar") }));
    await act(async () => c.calls[2].reject({ code: "destination-full", detail: "No space left on device" }));
    expect(screen.getByRole("alert").textContent).toBe(msg("copia-cheio-ainda"));
    // Room was made: the copy goes on; paused, the record says paused.
    fireEvent.click(screen.getByRole("button", { name: msg("continuar") }));
    fireEvent.click(screen.getByRole("button", { name: msg("pausar") }));
    await act(async () => c.calls[3].resolve({ outcome: "cancelled", image: "x", last: snapshot({ finished: 800 }) }));
    expect(c.m.state.copyStop).toBe("paused");
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("a full destination answered as an error reads as the full destination", async () => {
    const c = copyMount();
    await act(async () => c.calls[0].reject({ code: "destination-full", detail: "No space left on device" }));
    expect(title()).toBe(msg("copia-cheio-titulo"));
    expect(screen.getByRole("alert").textContent).toBe(msg("copia-cheio"));
    expect(screen.getByRole("button", { name: msg("voltar") })).toBeTruthy();
  });

  it("a refused copy shows its error; completion records the copy and moves on", async () => {
    const c = copyMount();
    await act(async () => c.calls[0].reject({ code: "destination-on-source", detail: "" }));
    expect(screen.getByRole("alert").textContent).toBe(msg("erro-destination-on-source"));
    fireEvent.click(screen.getByRole("button", { name: msg("continuar") }));
    const done: CopyResult = { outcome: "completed", image: "x", last: snapshot({ finished: 1000, non_tried: 0, phase: "finished" }) };
    await act(async () => c.calls[1].resolve(done));
    expect(c.m.state.copy).toBe(done);
    expect(c.m.went).toEqual(["analysis"]);
  });

  it("a name taken by another disk's copy moves on to the next free name, and only then", async () => {
    const c = copyMount();
    const taken = (image: string) => ({ code: "invalid", detail: `${image} is taken: it is the copy of another disk (a medium whose first sectors differ), never resumed or overwritten` });
    await act(async () => c.calls[0].reject(taken("/media/b/x.img")));
    expect(c.start).toHaveBeenLastCalledWith("/dev/sdb", "/media/b/x (2).img", false);
    await act(async () => c.calls[1].reject(taken("/media/b/x (2).img")));
    expect(c.start).toHaveBeenLastCalledWith("/dev/sdb", "/media/b/x (3).img", false);
    expect(c.m.state.image).toBe("/media/b/x (3).img");
    expect(document.querySelector("[role=alert]")).toBeNull();
    // Any other refusal is shown, with no new name.
    await act(async () => c.calls[2].reject({ code: "invalid", detail: "/media/b/x (3).img.map is not a valid map file" }));
    expect(c.start).toHaveBeenCalledTimes(3);
    expect(screen.getByRole("alert")).toBeTruthy();
  });

  it.each([
    ["another user's image", "/media/b/x.img is not the user's own file: it belongs to another user"],
    ["a hard link at the image's name", "/media/b/x.img is not the user's own file: it has other names (hard links) that would be written through"],
    ["another user's map file", "/media/b/x.img.map is not the user's own file: it belongs to another user"],
    ["another user's temporary map file", "/media/b/x.img.map.tmp is not the user's own file: it belongs to another user"],
  ])("%s makes the image take a free name", async (_, detail) => {
    const c = copyMount();
    await act(async () => c.calls[0].reject({ code: "invalid", detail }));
    expect(c.start).toHaveBeenLastCalledWith("/dev/sdb", "/media/b/x (2).img", false);
    expect(c.m.state.image).toBe("/media/b/x (2).img");
    expect(document.querySelector("[role=alert]")).toBeNull();
  });

  it.each([
    ["the plain name", "/m/Dunmarrow/SD-1.img", 1, "/m/Dunmarrow/SD-1 (2).img"],
    ["the plain name, twice taken", "/m/Dunmarrow/SD-1.img", 2, "/m/Dunmarrow/SD-1 (3).img"],
    ["a numbered name the destination gave", "/m/Dunmarrow/SD-1 (2).img", 1, "/m/Dunmarrow/SD-1 (3).img"],
    ["a name outside the series", "/m/other.img", 1, "/m/other (2).img"],
  ])("the name after %s", (_, image, step, want) => {
    expect(followingImagePath(image, "SD-1.img", step)).toBe(want);
  });

  it("only the image's own names count as taken", () => {
    const image = "/media/b/x.img";
    expect(imageNameTaken("/media/b/x.img2 is not the user's own file: it belongs to another user", image)).toBe(false);
    expect(imageNameTaken("/media/b/other.img is taken: a file that no map file describes, never overwritten", image)).toBe(false);
    expect(imageNameTaken("/media/b/x.img is a symbolic link, which is never followed, not a file", image)).toBe(false);
    expect(imageNameTaken("/media/b/x.img.map is not the user's own file: it belongs to another user", image)).toBe(true);
  });

  it("stopped for any reason, Back leads to the destination; never while copying", async () => {
    for (const end of ["cancelled", "destination-full", "device-lost", "error"] as const) {
      const c = copyMount();
      expect(screen.queryByRole("button", { name: msg("voltar") })).toBeNull();
      await act(async () =>
        end === "error"
          ? c.calls[0].reject({ code: "io", detail: "" })
          : c.calls[0].resolve({ outcome: end, image: "x", last: snapshot({ finished: 700 }) }),
      );
      fireEvent.click(screen.getByRole("button", { name: msg("voltar") }));
      // The record keeps its image: the destination screen offers to continue it there.
      expect([end, c.m.went, c.m.state.image]).toEqual([end, ["dest"], "/media/b/x.img"]);
      cleanup();
    }
  });

  it("stop for the lab goes to the lab whatever the outcome", async () => {
    const c = copyMount();
    fireEvent.click(screen.getByRole("button", { name: msg("copia-parar-lab") }));
    await act(async () => c.calls[0].resolve({ outcome: "cancelled", image: "x", last: snapshot() }));
    expect(c.m.went).toEqual(["lab"]);
  });
});

describe("disk map", () => {
  it("geometry: columns from the width, rows, states and the cursor", () => {
    // The canvas (columns × 12 − 2) always fits the card's inner width (the container's − 36).
    expect(mapColumns(800)).toBe(63);
    expect(mapRows(640, 63)).toBe(11);
    expect(mapColumns(802)).toBe(64);
    expect(mapRows(640, 64)).toBe(10);
    expect(mapColumns(0)).toBe(63); // unknown width counts as 800
    expect(mapColumns(200)).toBe(32);
    expect(mapColumns(904)).toBe(72);
    expect(["+", "?", "*", "/", "-", "x"].map(cellState)).toEqual(["ok", "unread", "skip", "skip", "bad", "unread"]);
    expect(cursorCell(500, 1000, 640)).toBe(320);
    expect(cursorCell(1000, 1000, 640)).toBe(639);
    expect(cursorCell(5, 0, 640)).toBeNull();
    expect(cellAt(25, 13, 64, 640, false)).toBe(64 + 2);
    expect(cellAt(25, 13, 64, 640, true)).toBe(64 + 61);
    expect(cellAt(5, 12 * 10 + 1, 64, 640, false)).toBeNull();
    expect(cellOrigin(65, 64, false)).toEqual({ x: 12, y: 12 });
    expect(cellOrigin(65, 64, true)).toEqual({ x: 62 * 12, y: 12 });
  });

  it("draws every square with its mark, and the cursor last", () => {
    const log: string[] = [];
    const ctx = new Proxy({} as Record<string, unknown>, {
      get: (_, k: string) => (k in ({} as object) ? undefined : (...a: unknown[]) => log.push(`${k}(${a.join(",")})`)),
      set: (_, k: string, v) => (log.push(`${k}=${v}`), true),
    });
    const colours = { unread: "U", unreadEdge: "E", ok: "O", bad: "B", skipped: "S", pattern: "P", cursor: "C" };
    drawMap(ctx as never, "+?*-", 32, false, 1, colours);
    expect(log.filter((l) => l.startsWith("fillStyle"))).toEqual(["fillStyle=O", "fillStyle=U", "fillStyle=S", "fillStyle=P", "fillStyle=B"]);
    expect(log).toContain("roundRect(12.5,0.5,9,9,1.5)");
    expect(log).toContain("arc(29,5,1.8,0,6.283185307179586)");
    expect(log).toContain("moveTo(38.5,2.5)");
    expect(log.slice(-4)).toEqual(["roundRect(11,-1,12,12,3)", "lineWidth=2", "strokeStyle=C", "stroke()"]);
    log.length = 0;
    drawMap(ctx as never, "+", 32, true, null, colours);
    expect(log).toContain("roundRect(372,0,10,10,2)");
  });

  it("names the block under the pointer, mirrored right to left", () => {
    const cells = "+".repeat(100) + "-" + "?".repeat(539);
    const { rerender } = render(<DiskMap cells={cells} pos={0} size={640_000} legend={[]} />);
    const canvas = document.getElementById("map")!;
    expect(canvas.getAttribute("aria-label")).toBe(msg("mapa-titulo"));
    expect(canvas.style.width).toBe(`${63 * 12 - 2}px`);
    expect(canvas.style.height).toBe(`${11 * 12 - 2}px`);
    expect(screen.getByText(msg("mapa-passe-mouse"))).toBeTruthy();
    fireEvent.mouseMove(canvas, { clientX: 4 * 12 + 3, clientY: 12 + 3 });
    expect(plain(document.querySelector(".map-hover")!.textContent)).toBe("Block 68 · 67 KB to 68 KB · Copied");
    expect(plain(blockText(100, cells, 640_000))).toBe("Block 101 · 100 KB to 101 KB · Could not be read");
    fireEvent.mouseMove(canvas, { clientX: 3, clientY: 12 * 12 });
    expect(plain(document.querySelector(".map-hover")!.textContent)).toBe("Block 68 · 67 KB to 68 KB · Copied");
    // The block changes under the text: the text follows it.
    const later = "+".repeat(67) + "-" + cells.slice(68);
    rerender(<DiskMap cells={later} pos={0} size={640_000} legend={[]} />);
    expect(plain(document.querySelector(".map-hover")!.textContent)).toBe("Block 68 · 67 KB to 68 KB · Could not be read");
    expect(canvas.getAttribute("title")).toBe(document.querySelector(".map-hover")!.textContent);
    document.documentElement.dir = "rtl";
    rerender(<DiskMap cells={cells} pos={0} size={640_000} legend={[]} />);
    fireEvent.mouseMove(canvas, { clientX: 3, clientY: 3 });
    expect(plain(document.querySelector(".map-hover")!.textContent)).toBe("Block 63 · 62 KB to 63 KB · Copied");
  });
});
