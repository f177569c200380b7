import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { backendApi } from "../../src/backend/api";
import type { AnalysisSummary, DiskEntry, SaveProgress, SaveResult, TargetEntry } from "../../src/backend/types";
import { msg, setLanguage } from "../../src/i18n";
import { AnalysisScreen } from "../../src/screens/analysis/AnalysisScreen";
import { ReportScreen } from "../../src/screens/report/ReportScreen";
import { SaveDestScreen } from "../../src/screens/saveDest/SaveDestScreen";
import { SavingScreen } from "../../src/screens/saving/SavingScreen";
import { newRecoveryState, type RecoveryState } from "../../src/state/recovery";

const disk: DiskEntry = {
  path: "/dev/sdb", name: "Stick", size: 32_000_000_000, bus: "usb", removable: true, system: false,
  serial: "S1", letters: [], fs: [], used: null,
};
const target = (root: string, free: number, on_source = false, label = "", over: Partial<TargetEntry> = {}): TargetEntry => ({
  root, label, fs: "ext4", total: free * 2, free, removable: false, on_source, folder: root, writable: true, ...over,
});
const SUMMARY = {
  volumes: [{ key: "v1", number: 1, fs: "FAT32", size: 1, files: 5, bytes: 0, damaged_records: 0, fallbacks: [] }],
  unsupported: [], folders: 1, files: 5, bytes: 0, deleted: 0, carved: 0, deep: null, photo: 1, video: 1,
  document: 1, other: 2, intact: 5, damaged: 0, partial: 0, unchecked: 0, has_map: true, image_size: 100, copied: 100,
} as AnalysisSummary;

beforeEach(() => setLanguage("en", false));
afterEach(() => cleanup());

function props(state: Partial<RecoveryState>) {
  return { state: { ...newRecoveryState(), ...state }, merge: vi.fn(), go: vi.fn(), tech: false, about: null, restart: vi.fn() };
}

/** Every answer the screen is waiting for, given. */
const settle = () => act(async () => {
  await new Promise((r) => setTimeout(r, 0));
});

describe("save destination", () => {
  beforeEach(() => {
    vi.spyOn(backendApi, "selection").mockResolvedValue({ files: 3, bytes: 50_000, intact: 3, damaged: 0, partial: 0, unchecked: 0, deleted: 0 });
    vi.spyOn(backendApi, "targets").mockResolvedValue([
      target("/media/src", 1e12, true, "SRC"),
      target("/media/tiny", 10_000),
      target("/media/big", 1e9, false, "Big"),
      target("/", 1e12),
    ]);
    // What a folder holds: nothing, unless a case says otherwise.
    vi.spyOn(backendApi, "freeSpace").mockResolvedValue({ ...target("/", 1e12), holds: "nothing" });
  });

  it("a folder holding another card's save is passed over; a picked folder holding files gets a dated folder of its own", async () => {
    const free = vi.spyOn(backendApi, "freeSpace");
    const p = props({ disk, image: "/i.img" });
    render(<SaveDestScreen {...p} />);
    await settle();
    const dated = document.querySelector(".path-value")!.textContent!;
    expect(dated).toMatch(/^\/media\/big\/Recovered by Dunmarrow\/Stick \d{4}-\d{2}-\d{2}$/);
    // Another card's save at the dated folder: the next free name.
    free.mockImplementation((path: string) =>
      Promise.resolve({ ...target("/", 1e12), holds: path === dated ? "other" : "nothing" }),
    );
    fireEvent.click(screen.getAllByRole("radio")[3]);
    await settle();
    fireEvent.click(screen.getAllByRole("radio")[2]);
    await settle();
    expect(document.querySelector(".path-value")!.textContent).toBe(dated + " (2)");
    fireEvent.click(screen.getByRole("button", { name: msg("salvar-botao") }));
    expect(p.merge).toHaveBeenCalledWith({ saveDest: dated + " (2)", saved: null });
    // A picked folder holding the user's own files.
    vi.spyOn(backendApi, "pickFolder").mockResolvedValueOnce("/home/ana/photos");
    free.mockImplementation((path: string) =>
      Promise.resolve({ ...target("/", 1e12), holds: path === "/home/ana/photos" ? "other" : "nothing" }),
    );
    await act(async () => fireEvent.click(screen.getByRole("button", { name: msg("destino-outra-pasta") })));
    await settle();
    expect(document.querySelector(".path-value")!.textContent).toMatch(/^\/home\/ana\/photos\/Stick \d{4}-\d{2}-\d{2}$/);
  });

  it("chooses the first volume off the source with room, into a dated folder", async () => {
    const p = props({ disk, image: "/i.img" });
    render(<SaveDestScreen {...p} />);
    await settle();
    const radios = screen.getAllByRole("radio");
    const on = (r: HTMLElement, a: string) => r.getAttribute(a) === "true";
    expect(radios.map((r) => [r.querySelector(".dest-name")!.textContent, on(r, "aria-checked"), on(r, "aria-disabled")])).toEqual([
      ["SRC (/media/src)", false, true],
      ["/media/tiny", false, true],
      ["Big (/media/big)", true, false],
      ["/", false, false],
    ]);
    expect(document.querySelector(".dest")!.textContent).toContain(msg("destino-no-disco"));
    const path = document.querySelector(".path-value")!.textContent!;
    expect(path).toMatch(/^\/media\/big\/Recovered by Dunmarrow\/Stick \d{4}-\d{2}-\d{2}$/);
    expect(screen.getByText(msg("salvar-outro-disco"))).toBeTruthy();
    expect(document.querySelector(".lead")!.textContent).toBe(msg("salvar-lead", { n: 3, tamanho: "\u206650\u00a0KB\u2069" }));
    fireEvent.click(screen.getByRole("button", { name: msg("salvar-botao") }));
    expect(p.merge).toHaveBeenCalledWith({ saveDest: path, saved: null });
    expect(p.go).toHaveBeenCalledWith("saving");
  });

  it("an added folder takes the files itself; one on the source disk is refused at once", async () => {
    const pick = vi.spyOn(backendApi, "pickFolder");
    const free = vi.spyOn(backendApi, "freeSpace");
    const p = props({ disk, image: "/i.img" });
    render(<SaveDestScreen {...p} />);
    await settle();
    pick.mockResolvedValueOnce("/media/src/here");
    free.mockResolvedValueOnce(target("/media/src", 1e12, true));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: msg("destino-outra-pasta") })));
    await settle();
    expect(free).toHaveBeenCalledWith("/media/src/here", "/dev/sdb");
    expect(screen.getByRole("alert").textContent).toBe(msg("erro-destination-on-source"));
    expect(document.querySelector(".path-value")!.textContent).toMatch(/^\/media\/big\//);
    pick.mockResolvedValueOnce("/home/ana/saved");
    free.mockResolvedValueOnce(target("/", 1e12));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: msg("destino-outra-pasta") })));
    await settle();
    expect(screen.queryByRole("alert")).toBeNull();
    expect(document.querySelector(".path-value")!.textContent).toBe("/home/ana/saved");
  });

  it("a folder that is a listed volume's root chooses that volume: one row, one checked radio", async () => {
    vi.spyOn(backendApi, "pickFolder").mockResolvedValueOnce("/");
    vi.spyOn(backendApi, "freeSpace").mockResolvedValueOnce(target("/", 1e12));
    render(<SaveDestScreen {...props({ disk, image: "/i.img" })} />);
    await settle();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: msg("destino-outra-pasta") })));
    await settle();
    const radios = screen.getAllByRole("radio");
    expect(radios.map((r) => [r.getAttribute("data-path"), r.getAttribute("aria-checked") === "true"])).toEqual([
      ["/media/src", false],
      ["/media/tiny", false],
      ["/media/big", false],
      ["/", true],
    ]);
    expect(document.querySelector(".path-value")!.textContent).toMatch(/^\/Recovered by Dunmarrow\/Stick \d{4}-\d{2}-\d{2}$/);
  });

  it("a folder too small for the selection is never the choice, and Save stays off", async () => {
    vi.spyOn(backendApi, "targets").mockResolvedValue([target("/media/tiny", 10_000)]);
    vi.spyOn(backendApi, "pickFolder").mockResolvedValueOnce("/media/small/here");
    vi.spyOn(backendApi, "freeSpace").mockResolvedValueOnce(target("/media/small", 40_000));
    const p = props({ disk, image: "/i.img" });
    render(<SaveDestScreen {...p} />);
    await settle();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: msg("destino-outra-pasta") })));
    await settle();
    const rows = screen.getAllByRole("radio");
    expect(rows.map((r) => [r.getAttribute("data-path"), r.getAttribute("aria-checked"), r.getAttribute("aria-disabled")])).toEqual([
      ["/media/tiny", "false", "true"],
      ["/media/small/here", "false", "true"],
    ]);
    expect(document.querySelector(".path-box")).toBeNull();
    const save = screen.getByRole("button", { name: msg("salvar-botao") });
    expect(save).toHaveProperty("disabled", true);
    fireEvent.click(save);
    expect(p.go).not.toHaveBeenCalled();
  });

  it("without the selection's size its error shows, no place is offered and Save stays off", async () => {
    vi.spyOn(backendApi, "selection").mockRejectedValue({ code: "no-scan", detail: "" });
    render(<SaveDestScreen {...props({ disk, image: "/i.img" })} />);
    await settle();
    expect(screen.getByRole("alert").textContent).toBe(msg("erro-no-scan"));
    expect(screen.queryAllByRole("radio")).toEqual([]);
    expect(document.querySelector(".lead")).toBeNull();
    expect(document.querySelector(".path-box")).toBeNull();
    expect(screen.getByRole("button", { name: msg("salvar-botao") })).toHaveProperty("disabled", true);
  });

  it("a root the user may not write saves under the home; a volume the user may not write at all is never chosen", async () => {
    vi.spyOn(backendApi, "targets").mockResolvedValue([
      target("/media/locked", 1e12, false, "Locked", { writable: false }),
      target("/", 1e12, false, "", { folder: "/home/ana" }),
    ]);
    render(<SaveDestScreen {...props({ disk, image: "/i.img" })} />);
    await settle();
    const radios = screen.getAllByRole("radio");
    expect(radios.map((r) => [r.getAttribute("aria-checked"), r.getAttribute("aria-disabled")])).toEqual([
      ["false", "true"],
      ["true", "false"],
    ]);
    expect(radios[0].querySelector(".dest-sub")!.textContent).toBe(msg("destino-sem-acesso"));
    fireEvent.click(radios[0]);
    expect(radios[0].getAttribute("aria-checked")).toBe("false");
    expect(document.querySelector(".path-value")!.textContent).toMatch(/^\/home\/ana\/Recovered by Dunmarrow\/Stick \d{4}-\d{2}-\d{2}$/);
  });

  it("from an image the folder is named after the image and nothing is avoided", async () => {
    const targets = vi.spyOn(backendApi, "targets");
    render(<SaveDestScreen {...props({ image: "/i.img" })} />);
    await settle();
    expect(targets).toHaveBeenCalledWith(null);
    expect(document.querySelector(".path-value")!.textContent).toMatch(/\/Disk image \d{4}-\d{2}-\d{2}$/);
    expect(screen.queryByText(msg("salvar-outro-disco"))).toBeNull();
  });
});

describe("saving", () => {
  let handler: (p: SaveProgress) => void;
  let finish: (r: SaveResult) => void;
  const result = (over: Partial<SaveResult>): SaveResult => ({
    copied: 2, copied_bytes: 20, skipped: 1, errors: 0, failed: [], disk_full: false, cancelled: false, dest: "/d", elapsed_secs: 1, faulty: 0, faulty_files: [], ...over,
  });
  beforeEach(() => {
    vi.spyOn(backendApi, "onSave").mockImplementation(async (h) => {
      handler = h;
      return () => undefined;
    });
    vi.spyOn(backendApi, "save").mockImplementation(() => new Promise((r) => (finish = r)));
  });

  it("sends the pattern and the disk to avoid, lists recent names and stops when paused", async () => {
    const p = props({ disk, image: "/i.img", saveDest: "/d" });
    render(<SavingScreen {...p} />);
    await act(async () => undefined);
    expect(backendApi.save).toHaveBeenCalledWith("/d", "/dev/sdb", "Partition {n}");
    // Before the totals arrive nothing claims an empty save.
    expect([...document.querySelectorAll(".sv-figure")].map((f) => f.textContent)).toEqual([msg("eta-calculando")]);
    await act(async () => {
      for (const c of ["DCIM\\100CANON\\a.jpg", "DCIM\\100CANON\\a.jpg", "b", ""]) handler({ files_done: 1, files_total: 4, bytes_done: 5, bytes_total: 10, current: c });
    });
    // Shown as the folders on the disk are named, with "/".
    expect([...document.querySelectorAll(".sv-recent li")].map((l) => l.textContent)).toEqual(["b", "DCIM/100CANON/a.jpg"]);
    expect([...document.querySelectorAll(".sv-figure")].map((f) => f.textContent!.replace(/[\u2066-\u2069]/g, ""))).toEqual([msg("salvando-de", { feitos: 1, total: 4 }).replace(/[\u2066-\u2069]/g, ""), "5\u00a0B / 10\u00a0B"]);
    expect(screen.getByText(msg("salvando-de", { feitos: 1, total: 4 }))).toBeTruthy();
    const stop = vi.spyOn(backendApi, "stop").mockResolvedValue(null);
    fireEvent.click(screen.getByRole("button", { name: msg("pausar") }));
    expect(stop).toHaveBeenCalled();
    await act(async () => finish(result({ cancelled: true })));
    expect(document.querySelector("#screen-title")!.textContent).toBe(msg("salvando-pausado"));
    expect(p.merge).not.toHaveBeenCalled();
    // Continue starts again with the same destination.
    await act(async () => fireEvent.click(screen.getByRole("button", { name: msg("continuar") })));
    expect(backendApi.save).toHaveBeenCalledTimes(2);
    expect(screen.getByRole("button", { name: msg("pausar") })).toBeTruthy();
  });

  it("a full destination is kept and shown; no report is written", async () => {
    const write = vi.spyOn(backendApi, "writeReport");
    const p = props({ image: "/i.img", saveDest: "/d" });
    render(<SavingScreen {...p} />);
    await act(async () => undefined);
    const r = result({ disk_full: true });
    await act(async () => finish(r));
    expect(document.querySelector("#screen-title")!.textContent).toBe(msg("salvando-cheio-titulo"));
    expect(screen.getByRole("alert").textContent).toBe(msg("salvando-cheio"));
    expect(p.merge.mock.calls[0]![0]).toEqual({ saved: r });
    expect(write).not.toHaveBeenCalled();
    expect(backendApi.save).toHaveBeenCalledWith("/d", null, "Partition {n}");
  });

  it("a finished save writes the report into the destination, then shows the report", async () => {
    const write = vi.spyOn(backendApi, "writeReport").mockResolvedValue("/d/Dunmarrow report.txt");
    const p = props({ image: "/i.img", saveDest: "/d", summary: SUMMARY });
    render(<SavingScreen {...p} />);
    await act(async () => undefined);
    const r = result({});
    await act(async () => finish(r));
    expect(write.mock.calls[0]![0]).toBe("/d");
    expect(write.mock.calls[0]![1]).toBe("Dunmarrow report");
    expect(write.mock.calls[0]![2]).toContain("Files saved: 2 (20\u00a0B) · already saved: 1");
    expect(p.merge.mock.calls[0]![0]).toEqual({ saved: r, reportPath: "/d/Dunmarrow report.txt" });
    expect(p.go).toHaveBeenCalledWith("report");
  });

  it("a report that cannot be written still leads to the report screen", async () => {
    vi.spyOn(backendApi, "writeReport").mockRejectedValue({ code: "io", detail: "" });
    const p = props({ image: "/i.img", saveDest: "/d" });
    render(<SavingScreen {...p} />);
    await act(async () => undefined);
    await act(async () => finish(result({})));
    expect(p.merge.mock.calls[0]![0]).toMatchObject({ reportPath: null });
    expect(p.go).toHaveBeenCalledWith("report");
  });

  it("the save's reply lands only in the record it was started for", async () => {
    vi.spyOn(backendApi, "writeReport").mockResolvedValue("/d/r.txt");
    const p = props({ image: "/i.img", saveDest: "/d" });
    render(<SavingScreen {...p} />);
    await act(async () => undefined);
    await act(async () => finish(result({})));
    const when = p.merge.mock.calls[0]![1] as (s: RecoveryState) => boolean;
    expect(when(p.state)).toBe(true);
    expect(when({ ...p.state, startedAt: new Date(p.state.startedAt.getTime() + 1) })).toBe(false);
  });

  it("a refused save shows the error and offers to continue", async () => {
    vi.spyOn(backendApi, "save").mockRejectedValue({ code: "destination-on-source", detail: "" });
    render(<SavingScreen {...props({ disk, saveDest: "/d" })} />);
    await act(async () => undefined);
    expect(screen.getByRole("alert").textContent).toBe(msg("erro-destination-on-source"));
    expect(screen.getByRole("button", { name: msg("continuar") })).toBeTruthy();
    expect(screen.getByRole("button", { name: msg("voltar") })).toBeTruthy();
  });
});

describe("analysis", () => {
  it("a summary of a replaced analysis is dropped", async () => {
    const replies: ((s: AnalysisSummary) => void)[] = [];
    vi.spyOn(backendApi, "onAnalyze").mockResolvedValue(() => undefined);
    const analyze = vi.spyOn(backendApi, "analyze").mockImplementation(() => new Promise((r) => replies.push(r)));
    const first = props({ image: "/a.img" });
    const { unmount } = render(<AnalysisScreen {...first} />);
    await act(async () => undefined);
    expect(analyze).toHaveBeenCalledWith("/a.img", "Deleted", "No original folder", null);
    unmount();
    const second = props({ image: "/b.img" });
    render(<AnalysisScreen {...second} />);
    await act(async () => undefined);
    await act(async () => replies[0]!(SUMMARY));
    expect(first.merge.mock.calls.filter((c) => c[0].summary)).toEqual([]);
    await act(async () => replies[1]!(SUMMARY));
    const merged = second.merge.mock.calls.find((c) => c[0].summary);
    expect(merged![0]).toEqual({ summary: SUMMARY });
    // Only into the record that asked for it.
    expect(merged![1](second.state)).toBe(true);
    expect(merged![1]({ ...second.state, image: "/c.img" })).toBe(false);
  });

  it("the deleted files' folder takes the name the backend gave it when a live folder held the one asked for", async () => {
    const replies: ((s: AnalysisSummary) => void)[] = [];
    vi.spyOn(backendApi, "onAnalyze").mockResolvedValue(() => undefined);
    vi.spyOn(backendApi, "analyze").mockImplementation(() => new Promise((r) => replies.push(r)));
    const p = props({ image: "/a.img" });
    render(<AnalysisScreen {...p} />);
    await act(async () => undefined);
    await act(async () => replies[0]!({ ...SUMMARY, deleted_dir: "Deleted (2)" }));
    const merged = p.merge.mock.calls.find((c) => c[0].summary);
    expect(merged![0]).toEqual({ summary: { ...SUMMARY, deleted_dir: "Deleted (2)" }, folderNames: { deleted: "Deleted (2)", orphans: "No original folder" } });
  });

  it("the deep search asks for the carved folder and can be stopped", async () => {
    vi.spyOn(backendApi, "onAnalyze").mockResolvedValue(() => undefined);
    const analyze = vi.spyOn(backendApi, "analyze").mockImplementation(() => new Promise(() => undefined));
    const stop = vi.spyOn(backendApi, "stop").mockResolvedValue(null);
    const p = props({ image: "/a.img", summary: SUMMARY });
    const { rerender } = render(<AnalysisScreen {...p} />);
    expect(analyze).not.toHaveBeenCalled();
    expect(screen.getByText(msg("analise-profunda-oferta"))).toBeTruthy();
    fireEvent.click(screen.getAllByRole("button", { name: msg("analise-profunda-botao") })[0]!);
    expect(analyze).toHaveBeenCalledWith("/a.img", "Deleted", "No original folder", "Found by content");
    expect(p.merge).toHaveBeenCalledWith({ summary: null, folderNames: { deleted: "Deleted", orphans: "No original folder" } });
    rerender(<AnalysisScreen {...p} state={{ ...p.state, summary: null }} />);
    expect(document.querySelector("#screen-title")!.textContent).toBe(msg("analise-titulo-profunda"));
    expect(screen.queryByRole("button", { name: msg("voltar") })).toBeNull();
    expect(document.querySelectorAll(".an-task").length).toBe(4);
    fireEvent.click(screen.getByRole("button", { name: msg("analise-profunda-parar") }));
    expect(stop).toHaveBeenCalled();
  });

  it("the deep search's bar and task list never step back when the backend checks again after it", async () => {
    let emit: (p: { stage: string; done: number; total: number; found: number }) => void = () => undefined;
    vi.spyOn(backendApi, "onAnalyze").mockImplementation(async (h) => {
      emit = h;
      return () => undefined;
    });
    vi.spyOn(backendApi, "analyze").mockImplementation(() => new Promise(() => undefined));
    const p = props({ image: "/a.img", summary: SUMMARY });
    const { rerender } = render(<AnalysisScreen {...p} />);
    await act(async () => undefined);
    fireEvent.click(screen.getAllByRole("button", { name: msg("analise-profunda-botao") })[0]!);
    rerender(<AnalysisScreen {...p} state={{ ...p.state, summary: null }} />);
    const bar = () => Number(document.querySelector(".an-bar")!.getAttribute("aria-valuenow"));
    const running = () => [...document.querySelectorAll(".an-task")].findIndex((t) => t.classList.contains("running"));
    await act(async () => emit({ stage: "files", done: 1, total: 2, found: 0 }));
    expect(bar()).toBe(0); // (1 + 0.5) / 4 of the first 2 %
    await act(async () => emit({ stage: "carve", done: 3, total: 4, found: 2 }));
    expect([bar(), running()]).toEqual([75, 3]);
    await act(async () => emit({ stage: "check", done: 0, total: 1, found: 0 }));
    expect([bar(), running()]).toEqual([75, 3]);
    await act(async () => emit({ stage: "carve", done: 4, total: 4, found: 2 }));
    expect(bar()).toBe(100);
  });

  it("notes of a stopped deep search and its finds", () => {
    vi.spyOn(backendApi, "onAnalyze").mockResolvedValue(() => undefined);
    const s = { ...SUMMARY, carved: 3, deleted: 2, damaged: 1, partial: 1, unsupported: [[2, "unknown", 1]] as [number, string, number][], deep: { scanned: 25, found: 3, cancelled: true } };
    render(<AnalysisScreen {...props({ image: "/a.img", summary: s })} />);
    const notes = [...document.querySelectorAll(".notice")].map((n) => n.textContent);
    expect(notes).toEqual([
      msg("analise-danificados", { n: 2 }),
      msg("analise-apagados", { n: 2, pasta: "Deleted" }),
      msg("analise-nao-suportadas", { n: 1, fs: msg("fs-desconhecido") }),
      msg("analise-profunda-parada", { pct: "25.0%" }),
      // Names the partition not read may still hold are not called lost.
      msg("analise-profunda-achou-formato", { n: 3, pasta: "Found by content" }),
    ]);
    expect(document.querySelectorAll(".an-task.done").length).toBe(4);
  });

  it("no file found: the deep search is the way on, and the box says whether a structure was found", () => {
    vi.spyOn(backendApi, "onAnalyze").mockResolvedValue(() => undefined);
    const empty = { ...SUMMARY, files: 0, volumes: [{ ...SUMMARY.volumes[0]!, files: 0 }] };
    render(<AnalysisScreen {...props({ image: "/a.img", summary: empty })} />);
    expect(document.querySelector("#screen-title")!.textContent).toBe(msg("analise-vazio-titulo"));
    // The task list names the FAT32 partition: no red box says no structure was found.
    expect(screen.queryByRole("alert")).toBeNull();
    expect(document.querySelector(".notice-warn")!.textContent).toBe(msg("analise-vazio-volume"));
    expect(document.querySelector(".footer-end .btn-primary")!.textContent).toBe(msg("analise-profunda-botao"));
  });

  // Each case: the partitions found but not read, what the deep search did, the structure task's
  // value, and the notes in order; a red box only where nothing was found at all.
  const deep = (found: number) => ({ deep: { scanned: 100, found, cancelled: false }, carved: found, files: found, photo: found });
  const NOT_READ: [string, [number, string, number][], Partial<AnalysisSummary>, string, () => [string, string][]][] = [
    ["a Linux disk", [[1, "ext4", 5]], {}, "1 partition (ext4)", () => [["notice-brand", msg("analise-formato-outro", { fs: "ext4" })]]],
    ["a Mac disk and an unrecognized partition", [[1, "APFS", 5], [2, "unknown", 5]], {}, "2 partitions (APFS, unrecognized format)",
      () => [["notice-brand", msg("analise-formato-outro", { fs: "APFS, " + msg("fs-desconhecido") })]]],
    ["an NTFS partition that could not be opened", [[1, "NTFS", 5]], {}, "1 partition (NTFS)", () => [["notice-warn", msg("analise-nao-abertas", { n: 1, fs: "NTFS" })]]],
    ["a Linux disk after a deep search that found photos", [[1, "ext4", 5]], deep(3), "1 partition (ext4)", () => [
      ["notice-plain", msg("analise-nao-suportadas", { n: 1, fs: "ext4" })],
      ["notice-brand", msg("analise-profunda-achou-formato", { n: 3, pasta: "Found by content" })],
    ]],
    ["a Linux disk after a deep search that found nothing", [[1, "btrfs", 5]], deep(0), "1 partition (btrfs)", () => [
      ["notice-plain", msg("analise-nao-suportadas", { n: 1, fs: "btrfs" })],
      ["notice-plain", msg("analise-profunda-nada")],
    ]],
  ];
  it.each(NOT_READ)("partitions found but not read: %s", (_name, unsupported, over, task, notes) => {
    vi.spyOn(backendApi, "onAnalyze").mockResolvedValue(() => undefined);
    const summary = { ...SUMMARY, files: 0, photo: 0, volumes: [], unsupported, ...over };
    render(<AnalysisScreen {...props({ image: "/a.img", summary })} />);
    expect(screen.queryByRole("alert")).toBeNull();
    expect(document.querySelector(".an-task .an-task-value")!.textContent!.replace(/[\u2066-\u2069]/g, "")).toBe(task);
    expect([...document.querySelectorAll(".notice")].map((n) => [n.classList[1], n.textContent])).toEqual(notes());
  });

  it("a disk where no structure at all was found keeps the red box", () => {
    vi.spyOn(backendApi, "onAnalyze").mockResolvedValue(() => undefined);
    render(<AnalysisScreen {...props({ image: "/a.img", summary: { ...SUMMARY, files: 0, volumes: [], unsupported: [] } })} />);
    expect(screen.getByRole("alert").textContent).toBe(msg("analise-vazio"));
  });

  // Each case: the volumes' counts of files and folders read only in part, and the count the note gives.
  const INCOMPLETE: [string, (number | undefined)[], number | null][] = [
    ["no volume counts any", [undefined, 0], null],
    ["one volume counts 3", [3, undefined], 3],
    ["two volumes add up", [2, 21845], 21847],
  ];
  it.each(INCOMPLETE)("a note for files and folders read only in part: %s", (_name, counts, n) => {
    vi.spyOn(backendApi, "onAnalyze").mockResolvedValue(() => undefined);
    const volumes = counts.map((incomplete, i) => ({ ...SUMMARY.volumes[0]!, key: `v${i}`, number: i + 1, incomplete }));
    render(<AnalysisScreen {...props({ image: "/a.img", summary: { ...SUMMARY, volumes } })} />);
    const notes = [...document.querySelectorAll(".notice-warn")].map((e) => e.textContent);
    expect(notes).toEqual(n === null ? [] : [msg("analise-incompletos", { n })]);
    // It informs only: the way on to the files stays open.
    expect((document.querySelector(".footer-end .btn-primary") as HTMLButtonElement).disabled).toBe(false);
  });

  // Each case: the folders each volume could not read whole, whether a deep search ran, and
  // whether the amber note offers one.
  const CUT: [string, string[][], boolean, boolean][] = [
    ["a folder of one volume, no deep search yet", [["DCIM/100CANON"], []], false, true],
    ["the root of a volume", [[""]], false, true],
    ["after a deep search", [["DCIM"]], true, false],
  ];
  it.each(CUT)("folders not read whole: the note says files may be missing: %s", async (_name, folders, deepRan, offer) => {
    vi.spyOn(backendApi, "onAnalyze").mockResolvedValue(() => undefined);
    const analyze = vi.spyOn(backendApi, "analyze").mockImplementation(() => new Promise(() => undefined));
    const volumes = folders.map((f, i) => ({ ...SUMMARY.volumes[0]!, key: `v${i}`, number: i + 1, incomplete: f.length, incomplete_folders: f }));
    const deep = deepRan ? { scanned: 100, found: 0, cancelled: false } : null;
    render(<AnalysisScreen {...props({ image: "/a.img", summary: { ...SUMMARY, volumes, deep } })} />);
    const note = document.querySelector(".notice-warn")!;
    expect(note.querySelector(".notice-text")!.textContent).toBe(
      msg("analise-incompletos", { n: folders.flat().length }) + " " + msg("analise-pastas-incompletas"),
    );
    const button = note.querySelector("button");
    expect(button !== null).toBe(offer);
    // One offer of the deep search on the screen, in the note when it is there.
    expect(screen.queryAllByRole("button", { name: msg("analise-profunda-botao") }).length).toBe(deepRan ? 0 : 1);
    if (button === null) return;
    fireEvent.click(button);
    await act(async () => undefined);
    expect(analyze.mock.calls.at(-1)?.[3]).toBe(msg("pasta-conteudo"));
  });

  // Each case: the record, and whether Back to the disk screen is there.
  const BACK: [string, Partial<RecoveryState>, boolean][] = [
    ["after a copy, with files", { disk, summary: SUMMARY }, true],
    ["after a copy, nothing found even by the deep search", { disk, summary: { ...SUMMARY, files: 0, volumes: [], deep: { scanned: 100, found: 0, cancelled: false } } }, true],
    ["after a copy, while the analysis runs", { disk, summary: null }, false],
    ["from an image, while the analysis runs", { summary: null }, true],
    ["from an image, with files", { summary: SUMMARY }, true],
  ];
  it.each(BACK)("Back to the disk screen whenever no job runs: %s", async (_name, state, back) => {
    vi.spyOn(backendApi, "onAnalyze").mockResolvedValue(() => undefined);
    vi.spyOn(backendApi, "analyze").mockImplementation(() => new Promise(() => undefined));
    const p = props({ image: "/a.img", ...state });
    render(<AnalysisScreen {...p} />);
    await act(async () => undefined);
    const button = screen.queryByRole("button", { name: msg("voltar") });
    expect(button !== null).toBe(back);
    if (button === null) return;
    p.merge.mockClear();
    fireEvent.click(button);
    // The next copy is analysed anew; the image and its map stay where they are.
    expect(p.merge).toHaveBeenCalledWith({ summary: null }, p.state.startedAt);
    expect(p.go).toHaveBeenCalledWith("disk");
  });

  it("a disk without a readable structure says so, not \"0 partitions ()\"", () => {
    vi.spyOn(backendApi, "onAnalyze").mockResolvedValue(() => undefined);
    render(<AnalysisScreen {...props({ disk, image: "/a.img", summary: { ...SUMMARY, files: 0, volumes: [] } })} />);
    expect(document.querySelector(".an-task .an-task-value")!.textContent).toBe(msg("analise-particoes-nenhuma"));
  });

  it("the deep search sends the folder names the first analysis was given, whatever the language now", () => {
    vi.spyOn(backendApi, "onAnalyze").mockResolvedValue(() => undefined);
    const analyze = vi.spyOn(backendApi, "analyze").mockImplementation(() => new Promise(() => undefined));
    const names = { deleted: "削除されたファイル", orphans: "元のフォルダーなし" };
    const p = props({ image: "/a.img", summary: SUMMARY, folderNames: names });
    render(<AnalysisScreen {...p} />);
    fireEvent.click(screen.getAllByRole("button", { name: msg("analise-profunda-botao") })[0]!);
    expect(analyze).toHaveBeenCalledWith("/a.img", names.deleted, names.orphans, "Found by content");
    expect(p.merge).toHaveBeenCalledWith({ summary: null, folderNames: names });
  });

  it("an image the system does not let us read is named as the fault", async () => {
    vi.spyOn(backendApi, "onAnalyze").mockResolvedValue(() => undefined);
    vi.spyOn(backendApi, "analyze").mockRejectedValue({ code: "access-denied", detail: "Permission denied (os error 13)" });
    render(<AnalysisScreen {...props({ image: "/root/card.img" })} />);
    expect((await screen.findByRole("alert")).textContent).toBe(msg("erro-access-denied-imagem"));
  });

  // Each case: the copy behind the analysis, and whether the footer calls the original disk no longer needed.
  const whole = { phase: "done", size: 1_000_000, finished: 1_000_000, non_tried: 0, non_trimmed: 0, non_scraped: 0, bad: 0 };
  const FREED: [string, Partial<RecoveryState>, boolean][] = [
    ["an image, no copy", {}, false],
    ["a copy that read everything", { disk, copy: { outcome: "completed", image: "/a.img", last: whole } as RecoveryState["copy"] }, true],
    ["a copy that left 77.8 KB unreadable", { disk, copy: { outcome: "completed", image: "/a.img", last: { ...whole, finished: 922_200, bad: 77_800 } } as RecoveryState["copy"] }, false],
    ["a copy with areas not yet scraped", { disk, copy: { outcome: "completed", image: "/a.img", last: { ...whole, finished: 999_488, non_scraped: 512 } } as RecoveryState["copy"] }, false],
  ];
  it.each(FREED)("the original disk is called no longer needed only after a whole copy: %s", (_name, state, freed) => {
    vi.spyOn(backendApi, "onAnalyze").mockResolvedValue(() => undefined);
    render(<AnalysisScreen {...props({ image: "/a.img", summary: SUMMARY, ...state })} />);
    expect(document.querySelector(".footer-note")?.textContent ?? null).toBe(freed ? msg("analise-original-livre") : null);
  });
});

describe("report", () => {
  const metrics = () => [...document.querySelectorAll(".rp-metric")].map((m) => [m.querySelector(".rp-metric-value")!.textContent, m.querySelector(".rp-metric-hint")!.textContent]);

  it("from an image: the image by name, dashes where a disk would be, and no fault count without a map", async () => {
    const saved: SaveResult = { copied: 4, copied_bytes: 4000, skipped: 2, errors: 1, failed: ["x"], disk_full: false, cancelled: false, dest: "/media/ana/Backup/Rec/Disk image 2026-01-05", elapsed_secs: 3, faulty: 0, faulty_files: [] };
    const p = props({ image: "/cases/card.img", summary: { ...SUMMARY, has_map: false }, saved, reportPath: null });
    render(<ReportScreen {...p} />);
    await act(async () => undefined);
    const items = Object.fromEntries([...document.querySelectorAll(".rp-item")].map((i) => [i.querySelector("dt")!.textContent, i.querySelector("dd")!.textContent]));
    expect(items).toMatchObject({
      Image: "card.img",
      "Serial number": "—",
      Health: "—",
      "Safe copy": "—",
      "Files saved": "4 (\u20664\u00a0KB\u2069) · " + msg("rel-ja-salvos", { n: 2 }),
      Destination: "Rec/Disk image 2026-01-05",
      Report: "—",
    });
    expect(items).not.toHaveProperty("Disk");
    expect(document.querySelector(".rp-image")!.getAttribute("title")).toBe("/cases/card.img");
    // "Not checked" is not "0 with faults".
    expect(metrics().slice(0, 3)).toEqual([
      ["4", msg("rel-ja-salvos", { n: 2 })],
      ["—", msg("rel-verificacao-sem-mapa")],
      ["—", msg("rel-de-imagem")],
    ]);
    expect(screen.getByRole("alert").textContent).toBe(msg("rel-falharam", { n: 1 }));
    fireEvent.click(screen.getByRole("button", { name: msg("rel-outro-disco") }));
    expect(p.restart).toHaveBeenCalled();
  });

  it("from a failing disk: the faults are the files saved damaged or partial and those not written, listed in the report file", async () => {
    const open = vi.spyOn(backendApi, "openPath").mockResolvedValue(null);
    const faulty_files: SaveResult["faulty_files"] = [
      { name: "DCIM\\a.jpg", state: "damaged" },
      { name: "b.mov", state: "partial" },
    ];
    const reasons = ["Café: the destination refuses this folder's name (Operation not permitted (os error 1))"];
    const saved: SaveResult = { copied: 6, copied_bytes: 1, skipped: 0, errors: 1, failed: ["c.doc"], disk_full: false, cancelled: false, dest: "/d", elapsed_secs: 3, faulty: 2, faulty_files, reasons };
    const p = props({ disk, image: "/i.img", summary: SUMMARY, health: { verdict: "failing" } as RecoveryState["health"], saved, reportPath: "/d/Dunmarrow report.txt" });
    render(<ReportScreen {...p} />);
    await act(async () => undefined);
    expect(metrics()[1]).toEqual(["3", msg("rel-com-falhas-onde", { nome: "Dunmarrow report.txt" })]);
    expect(document.querySelector(".notice-warn")!.textContent).toBe(msg("rel-nao-use", { disco: "Stick" }));
    // Why the file failed is told beside the count, as text.
    expect(screen.getByRole("alert").textContent).toBe(msg("rel-falharam", { n: 1 }) + reasons[0]);
    fireEvent.click(screen.getByRole("button", { name: msg("abrir") }));
    expect(open).toHaveBeenCalledWith("/d/Dunmarrow report.txt");
    fireEvent.click(screen.getByRole("button", { name: msg("rel-abrir-pasta") }));
    expect(open).toHaveBeenLastCalledWith("/d");
  });

  it("names the first files saved with faults, and how many more the report lists", async () => {
    const faulty_files: SaveResult["faulty_files"] = Array.from({ length: 7 }, (_, i) => ({ name: `DCIM\\IMG_${i}.JPG`, state: i === 1 ? "partial" : "damaged" }));
    const saved: SaveResult = { copied: 1500, copied_bytes: 1, skipped: 0, errors: 0, failed: [], disk_full: false, cancelled: false, dest: "/media/ana/Rec", elapsed_secs: 3, faulty: 1007, faulty_files };
    const shown = () => {
      const list = document.querySelector(".rp-faulty")!.closest(".notice")!;
      return [...list.querySelectorAll("p, li")].map((e) => plain(e.textContent));
    };
    const plain = (t: string | null) => (t ?? "").replace(/[\u2066-\u2069]/g, "");
    for (const [reportPath, more] of [["/media/ana/Rec/Dunmarrow report.txt", "rel-e-mais-relatorio"], [null, "rel-e-mais"]] as const) {
      render(<ReportScreen {...props({ disk, image: "/i.img", summary: SUMMARY, saved, reportPath })} />);
      await act(async () => undefined);
      expect(shown()).toEqual([
        plain(msg("rel-salvos-com-falhas", { n: 1007 })),
        "DCIM/IMG_0.JPG (Damaged)",
        "DCIM/IMG_1.JPG (Partial)",
        "DCIM/IMG_2.JPG (Damaged)",
        "DCIM/IMG_3.JPG (Damaged)",
        "DCIM/IMG_4.JPG (Damaged)",
        plain(msg(more, { n: 1002 })),
      ]);
      cleanup();
    }
    // A few faults are all named, with nothing after them.
    render(<ReportScreen {...props({ disk, image: "/i.img", summary: SUMMARY, saved: { ...saved, faulty: 2, faulty_files: faulty_files.slice(0, 2) }, reportPath: "/r.txt" })} />);
    await act(async () => undefined);
    expect(shown()).toEqual([plain(msg("rel-salvos-com-falhas", { n: 2 })), "DCIM/IMG_0.JPG (Damaged)", "DCIM/IMG_1.JPG (Partial)"]);
  });

  it("a folder or report the desktop cannot open is said so, with where it is", async () => {
    const open = vi.spyOn(backendApi, "openPath").mockRejectedValue({ code: "device-lost", detail: "xdg-open: x-terminal-emulator not found" });
    const saved: SaveResult = { copied: 6, copied_bytes: 1, skipped: 0, errors: 0, failed: [], disk_full: false, cancelled: false, dest: "/d/Rec", elapsed_secs: 3, faulty: 0, faulty_files: [] };
    render(<ReportScreen {...props({ disk, image: "/i.img", summary: SUMMARY, saved, reportPath: "/d/Rec/r.txt" })} />);
    await act(async () => undefined);
    expect(screen.queryByRole("alert")).toBeNull();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: msg("rel-abrir-pasta") })));
    expect(open).toHaveBeenCalledWith("/d/Rec");
    expect(screen.getByRole("alert").textContent!.replace(/[\u2066-\u2069]/g, "")).toBe(msg("abrir-falhou") + " /d/Rec");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: msg("abrir") })));
    expect(screen.getByRole("alert").textContent!.replace(/[\u2066-\u2069]/g, "")).toBe(msg("abrir-falhou") + " /d/Rec/r.txt");
  });

  it("without faults, or without a report file to point to, the card keeps its plain hint", async () => {
    const saved: SaveResult = { copied: 6, copied_bytes: 1, skipped: 0, errors: 0, failed: [], disk_full: false, cancelled: false, dest: "/d", elapsed_secs: 3, faulty: 0, faulty_files: [] };
    for (const [over, reportPath, value] of [[{}, "/d/r.txt", "0"], [{ faulty: 1, faulty_files: [{ name: "a", state: "damaged" }] }, null, "1"]] as const) {
      render(<ReportScreen {...props({ disk, image: "/i.img", summary: SUMMARY, saved: { ...saved, ...over } as SaveResult, reportPath })} />);
      await act(async () => undefined);
      expect(metrics()[1]).toEqual([value, msg("rel-com-falhas-h")]);
      cleanup();
    }
  });
});
