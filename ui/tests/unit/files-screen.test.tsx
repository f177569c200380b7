import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { backendApi } from "../../src/backend/api";
import type { AnalysisSummary, FileEntry, FolderEntry, FolderListing, SelectionSummary } from "../../src/backend/types";
import { msg, setLanguage } from "../../src/i18n";
import { FilesScreen } from "../../src/screens/files/FilesScreen";
import { isDeletedFolder } from "../../src/screens/files/logic";
import { StatusBadge } from "../../src/screens/files/parts";
import { newRecoveryState } from "../../src/state/recovery";

const SUMMARY = {
  volumes: [{ key: "v1", number: 1, fs: "NTFS", size: 1, files: 3000, bytes: 0, damaged_records: 0, fallbacks: [] }],
  unsupported: [], folders: 2, files: 3000, bytes: 0, deleted: 0, carved: 0, deep: null, photo: 0, video: 0,
  document: 0, other: 3000, intact: 3000, damaged: 0, partial: 0, unchecked: 0, has_map: true, image_size: 1, copied: 1,
} as AnalysisSummary;

const SEL: SelectionSummary = { files: 2, bytes: 2000, intact: 1, damaged: 1, partial: 0, unchecked: 0, deleted: 0 };

function fileEntry(id: number, over: Partial<FileEntry> = {}): FileEntry {
  return { id, name: `f${id}.txt`, ext: "txt", folder: "", size: 10, mtime: 0, kind: "other", state: "intact", deleted: false, selected: false, ...over };
}

interface Call {
  key: string;
  kind: string | null;
  query: string;
  limit: number;
  start?: number;
}

let calls: Call[];
let answer: (c: Call) => Partial<FolderListing> | Promise<Partial<FolderListing>>;
let selectCalls: [string | null, number[], boolean][];

/** The answer as the backend gives it: the files from start on, at most limit, the folders with the first page. */
function listingFor(c: Call, over: Partial<FolderListing>): FolderListing {
  const start = c.start ?? 0;
  const whole = { key: c.key, trail: [{ key: c.key, name: c.key }], folders: [], files: [], total: 0, selected: 0, count: 0, ...over };
  return { ...whole, folders: start === 0 ? whole.folders : [], files: whole.files.slice(start, start + c.limit), start };
}

beforeEach(() => {
  setLanguage("en", false);
  calls = [];
  selectCalls = [];
  answer = () => ({});
  vi.spyOn(backendApi, "folder").mockImplementation(async (key, kind, query, limit, start) => {
    const c: Call = start === undefined ? { key, kind, query, limit } : { key, kind, query, limit, start };
    calls.push(c);
    return listingFor(c, await answer(c));
  });
  vi.spyOn(backendApi, "selection").mockResolvedValue(SEL);
  vi.spyOn(backendApi, "select").mockImplementation(async (folder, ids, on) => {
    selectCalls.push([folder, ids, on]);
    return { ...SEL, files: 3 };
  });
  vi.spyOn(backendApi, "preview").mockResolvedValue(null);
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const listings = () => calls.filter((c) => c.limit > 0);

async function show(go = vi.fn()) {
  render(<FilesScreen state={{ ...newRecoveryState(), image: "/i.img", summary: SUMMARY }} merge={vi.fn()} go={go} tech={false} about={null} restart={vi.fn()} />);
  await act(async () => undefined);
  return go;
}

describe("file browser", () => {
  it("when shown, loads the roots' children, the first root's listing and the selection side by side", async () => {
    await show();
    expect(calls).toContainEqual({ key: "v1", kind: null, query: "", limit: 0 });
    expect(listings()).toEqual([{ key: "v1", kind: null, query: "", limit: 600 }]);
    expect(document.querySelector(".fs-selection")!.textContent).toContain("2\u00a0" + msg("arquivos-selecionados", { n: 2 }));
    expect(document.querySelector(".sel-note")!.textContent).toBe(msg("arquivos-resumo", { integros: 1, problemas: 1 }));
    expect(screen.getByRole("tree", { name: msg("arquivos-pastas") }).textContent).toContain("Disk image · NTFS");
  });

  it("typing searches once, 250 ms after the last key; clearing reloads at once", async () => {
    vi.useFakeTimers();
    await show();
    const box = screen.getByRole("searchbox", { name: msg("arquivos-buscar") });
    calls = [];
    fireEvent.change(box, { target: { value: "a" } });
    await act(async () => vi.advanceTimersByTime(100));
    fireEvent.change(box, { target: { value: "ab" } });
    await act(async () => vi.advanceTimersByTime(249));
    expect(listings()).toEqual([]);
    await act(async () => vi.advanceTimersByTime(1));
    expect(listings()).toEqual([{ key: "v1", kind: null, query: "ab", limit: 600 }]);
    fireEvent.change(box, { target: { value: "" } });
    await act(async () => undefined);
    expect(listings()).toEqual([
      { key: "v1", kind: null, query: "ab", limit: 600 },
      { key: "v1", kind: null, query: "", limit: 600 },
    ]);
  });

  it("show more asks for the next 600 only and appends them; another kind or folder starts again from 600", async () => {
    answer = (c) => ({
      total: 1500,
      count: 1500,
      folders: c.limit === 0 ? [] : [{ key: "v1/a", name: "a", count: 1, bytes: 1, selected: 0, has_folders: false }],
      files: Array.from({ length: 1500 }, (_, i) => fileEntry(i)),
    });
    await show();
    const more = () => screen.queryByRole("button", { name: msg("arquivos-mais", { n: 900 }) });
    await act(async () => fireEvent.click(more()!));
    expect(listings().at(-1)).toEqual({ key: "v1", kind: null, query: "", limit: 600, start: 600 });
    expect(screen.getByRole("button", { name: msg("arquivos-mais", { n: 300 }) })).toBeTruthy();
    // The first page's folder stays in front of the files appended.
    expect(screen.getByText("a", { selector: ".tile-name" })).toBeTruthy();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: msg("arquivos-mais", { n: 300 }) })));
    expect(listings().at(-1)).toEqual({ key: "v1", kind: null, query: "", limit: 600, start: 1200 });
    expect(document.querySelector(".more-row")).toBeNull();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: msg("tipo-photo") })));
    expect(listings().at(-1)).toEqual({ key: "v1", kind: "photo", query: "", limit: 600 });
    expect(screen.getByRole("button", { name: msg("tipo-photo") }).getAttribute("aria-pressed")).toBe("true");
    const asked = calls.length;
    await act(async () => fireEvent.click(screen.getByRole("button", { name: msg("tipo-photo") })));
    expect(calls.length).toBe(asked); // the kind shown already: nothing to ask
    await act(async () => fireEvent.click(screen.getByText("a", { selector: ".tile-name" })));
    expect(listings().at(-1)).toEqual({ key: "v1/a", kind: "photo", query: "", limit: 600 });
  });

  it("show more goes away when the next page brings nothing", async () => {
    // A search answers at most its first 1000 files, whichever page asks.
    answer = () => ({ total: 2000, files: Array.from({ length: 1000 }, (_, i) => fileEntry(i)) });
    await show();
    const more = () => document.querySelector<HTMLButtonElement>(".more-row button");
    await act(async () => fireEvent.click(more()!));
    expect(more()).not.toBeNull(); // 600 became 1000
    await act(async () => fireEvent.click(more()!));
    expect(listings().at(-1)).toEqual({ key: "v1", kind: null, query: "", limit: 800, start: 1000 });
    expect(more()).toBeNull();
  });

  it("a page that does not continue the files shown is not appended: the listing is asked from the start", async () => {
    // Between two pages the folder's listing changed (another analysis): the total differs.
    let total = 1500;
    answer = () => ({ total, count: total, files: Array.from({ length: total }, (_, i) => fileEntry(i)) });
    await show();
    total = 1400;
    await act(async () => fireEvent.click(document.querySelector<HTMLButtonElement>(".more-row button")!));
    expect(listings().slice(-2)).toEqual([
      { key: "v1", kind: null, query: "", limit: 600, start: 600 },
      { key: "v1", kind: null, query: "", limit: 1200 },
    ]);
    expect(screen.getByRole("button", { name: msg("arquivos-mais", { n: 200 }) })).toBeTruthy();
  });

  it("a selection is applied to the files shown, and only the counts are asked for, not the files again", async () => {
    let selected = 0;
    answer = () => ({ total: 1500, count: 1500, selected, files: Array.from({ length: 1500 }, (_, i) => fileEntry(i)) });
    await show();
    await act(async () => fireEvent.click(document.querySelector<HTMLButtonElement>(".more-row button")!));
    const pages = listings().length;
    selected = 1500;
    await act(async () => fireEvent.click(screen.getByText(msg("arquivos-marcar-tudo"))));
    expect(selectCalls.at(-1)).toEqual(["v1", [], true]);
    expect(calls.at(-1)).toEqual({ key: "v1", kind: null, query: "", limit: 0 });
    expect(listings().length).toBe(pages);
    const tiles = [...document.querySelectorAll(".file-tile")];
    expect(tiles.length).toBeGreaterThan(0);
    expect(tiles.every((t) => t.getAttribute("aria-checked") === "true")).toBe(true);
    expect(screen.getByText(msg("arquivos-desmarcar-tudo"))).toBeTruthy(); // the counts came
    expect(screen.getByRole("button", { name: msg("arquivos-mais", { n: 300 }) })).toBeTruthy();
    // The files shown next come as the backend has them.
    answer = () => ({ total: 1500, count: 1500, selected, files: Array.from({ length: 1500 }, (_, i) => fileEntry(i, { selected: true })) });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: msg("arquivos-mais", { n: 300 }) })));
    expect(listings().at(-1)).toEqual({ key: "v1", kind: null, query: "", limit: 600, start: 1200 });
    expect(document.querySelector(".more-row")).toBeNull();
  });

  it("a page on its way when a selection comes is asked again, and the late one dropped", async () => {
    let late: (v: Partial<FolderListing>) => void = () => undefined;
    const files = Array.from({ length: 1500 }, (_, i) => fileEntry(i));
    answer = (c) => (c.start === 600 && late === noop ? new Promise((r) => (late = r)) : { total: 1500, count: 1500, files });
    const noop = late;
    await show();
    await act(async () => fireEvent.click(document.querySelector<HTMLButtonElement>(".more-row button")!));
    await act(async () => fireEvent.click(screen.getAllByRole("checkbox", { name: /f0\.txt/ })[0]!));
    expect(selectCalls).toEqual([[null, [0], true]]);
    expect(listings().filter((c) => c.start === 600)).toHaveLength(2);
    await act(async () => late({ total: 1500, count: 1500, files }));
    expect(screen.getByRole("button", { name: msg("arquivos-mais", { n: 300 }) })).toBeTruthy();
    expect(screen.getAllByRole("checkbox", { name: /f0\.txt/ })[0]!.getAttribute("aria-checked")).toBe("true");
  });

  it("counts of another number of files ask for the listing again from its first file, as many as were shown", async () => {
    let total = 1500;
    answer = () => ({ total, count: total, files: Array.from({ length: total }, (_, i) => fileEntry(i)) });
    await show();
    await act(async () => fireEvent.click(document.querySelector<HTMLButtonElement>(".more-row button")!));
    total = 1400; // another analysis came meanwhile
    await act(async () => fireEvent.click(screen.getByText(msg("arquivos-marcar-tudo"))));
    expect(calls.slice(-2)).toEqual([
      { key: "v1", kind: null, query: "", limit: 0 },
      { key: "v1", kind: null, query: "", limit: 1200 },
    ]);
    expect(screen.getByRole("button", { name: msg("arquivos-mais", { n: 200 }) })).toBeTruthy();
  });

  it("a listing for a folder the user has left is dropped", async () => {
    let late: (v: Partial<FolderListing>) => void = () => undefined;
    answer = (c) =>
      c.key === "v1" && c.limit > 0
        ? new Promise((r) => (late = r))
        : { folders: c.limit === 0 && c.key === "v1" ? [{ key: "v1/b", name: "b", count: 1, bytes: 1, selected: 0, has_folders: false }] : [], files: [fileEntry(7, { name: "in-b.txt" })], count: 1, total: 1 };
    await show();
    await act(async () => fireEvent.click(screen.getByText("b", { selector: ".tree-name" })));
    expect(document.querySelector(".file-tile .tile-name")!.textContent).toBe("in-b.txt");
    await act(async () => late({ files: [fileEntry(1, { name: "old.txt" })], count: 1, total: 1 }));
    expect(document.querySelector(".file-tile .tile-name")!.textContent).toBe("in-b.txt");
  });

  it("a folder with some files selected is mixed, and its check box selects them all", async () => {
    const folders: FolderEntry[] = [
      { key: "v1/m", name: "m", count: 4, bytes: 1, selected: 1, has_folders: false },
      { key: "v1/f", name: "f", count: 2, bytes: 1, selected: 2, has_folders: false },
      { key: "v1/n", name: "n", count: 2, bytes: 1, selected: 0, has_folders: false },
    ];
    answer = () => ({ folders, count: 8, selected: 3 });
    await show();
    const box = (n: string) => screen.getByRole("checkbox", { name: msg("arquivos-marcar-pasta", { nome: n }) });
    expect(["m", "f", "n"].map((n) => box(n).getAttribute("aria-checked"))).toEqual(["mixed", "true", "false"]);
    await act(async () => fireEvent.click(box("m")));
    await act(async () => fireEvent.click(box("f")));
    expect(selectCalls).toEqual([
      ["v1/m", [], true],
      ["v1/f", [], false],
    ]);
    // The check box does not open the folder.
    expect(listings().every((c) => c.key === "v1")).toBe(true);
  });

  it.each([
    ["some selected: select all", { count: 5, selected: 2 }, "", "arquivos-marcar-tudo", true],
    ["all selected: unselect all", { count: 5, selected: 5 }, "", "arquivos-desmarcar-tudo", false],
    ["an empty folder has no link", { count: 0, selected: 0 }, "", null, null],
    ["a search has no link", { count: 5, selected: 2 }, "x", null, null],
  ] as const)("%s", async (_n, counts, query, id, on) => {
    answer = () => ({ ...counts, total: 1 });
    vi.useFakeTimers();
    await show();
    if (query) {
      fireEvent.change(screen.getByRole("searchbox"), { target: { value: query } });
      await act(async () => vi.advanceTimersByTime(250));
    }
    const link = document.querySelector<HTMLButtonElement>(".trail-end .link");
    if (id === null) {
      expect(link).toBeNull();
      return;
    }
    expect(link!.textContent).toBe(msg(id));
    await act(async () => fireEvent.click(link!));
    expect(selectCalls).toEqual([["v1", [], on]]);
  });

  it("a file tile toggles its file, then the listing and the selection follow", async () => {
    answer = () => ({ files: [fileEntry(5, { folder: "A/B", name: "x.txt" })], total: 1, count: 1 });
    await show();
    const tile = screen.getByRole("checkbox", { name: /x\.txt/ });
    expect(tile.getAttribute("title")).toBe("A/B/x.txt");
    const before = listings().length;
    await act(async () => fireEvent.keyDown(tile, { key: " " }));
    expect(selectCalls).toEqual([[null, [5], true]]);
    expect(tile.getAttribute("aria-checked")).toBe("true");
    expect(listings().length).toBe(before);
    expect(calls.at(-1)).toEqual({ key: "v1", kind: null, query: "", limit: 0 });
    expect(document.querySelector(".fs-selection b")!.textContent).toBe("3");
  });

  it("a press on a photo tile selects it though its picture replaces the placeholder before the release", async () => {
    answer = () => ({ files: [fileEntry(6, { name: "IMG_1.JPG", ext: "jpg", kind: "photo" })], total: 1, count: 1 });
    let arrive: (v: string) => void = () => undefined;
    vi.mocked(backendApi.preview).mockImplementation(() => new Promise((r) => (arrive = r)));
    await show();
    const tile = screen.getByRole("checkbox", { name: /IMG_1\.JPG/ });
    fireEvent.pointerDown(tile.querySelector(".tile-kind")!, { button: 0 });
    await act(async () => arrive("data:image/jpeg;base64,/9j/"));
    const img = tile.querySelector("img")!;
    expect(tile.querySelector(".tile-kind")).toBeNull();
    // WebKit fires no click when the pressed element is gone; a browser that does, fires one with a count.
    await act(async () => fireEvent.pointerUp(img, { button: 0 }));
    expect(tile.getAttribute("aria-checked")).toBe("true");
    await act(async () => fireEvent.click(tile, { detail: 1 }));
    expect(selectCalls).toEqual([[null, [6], true]]);
    expect(tile.getAttribute("aria-checked")).toBe("true");
  });

  it("the list view shows the folder column only while searching", async () => {
    vi.useFakeTimers();
    answer = () => ({ files: [fileEntry(1, { folder: "Docs", mtime: 133_580_000_000_000_000 })], total: 1, count: 1 });
    await show();
    fireEvent.click(screen.getByRole("button", { name: msg("arquivos-lista") }));
    const heads = () => screen.getAllByRole("columnheader").map((h) => h.textContent);
    expect(heads()).toEqual(["✓", "Name", "Size", "Status", "Modified"]);
    fireEvent.change(screen.getByRole("searchbox"), { target: { value: "f" } });
    await act(async () => vi.advanceTimersByTime(250));
    expect(heads()).toEqual(["✓", "Name", "Folder", "Size", "Status", "Modified"]);
    expect(document.querySelector(".list-space .c-folder")!.textContent).toBe("Docs");
  });

  it("a refused select puts the tile back as it was", async () => {
    answer = () => ({ files: [fileEntry(5)], total: 1, count: 1 });
    vi.mocked(backendApi.select).mockRejectedValueOnce({ code: "io", detail: "" });
    await show();
    const tile = screen.getByRole("checkbox", { name: /f5\.txt/ });
    await act(async () => fireEvent.click(tile));
    expect(tile.getAttribute("aria-checked")).toBe("false");
    expect(document.querySelector(".fs-selection b")!.textContent).toBe("2");
    // The next one goes through and stays.
    await act(async () => fireEvent.click(tile));
    expect(selectCalls).toEqual([[null, [5], true]]);
    expect(document.querySelector(".fs-selection b")!.textContent).toBe("3");
  });

  it("a click anywhere in a folder row's check-box cell selects the folder without opening it", async () => {
    answer = () => ({ folders: [{ key: "v1/a", name: "a", count: 2, bytes: 1, selected: 0, has_folders: false }] });
    await show();
    fireEvent.click(screen.getByRole("button", { name: msg("arquivos-lista") }));
    await act(async () => fireEvent.click(document.querySelector(".folder-row .c-check")!));
    expect(selectCalls).toEqual([["v1/a", [], true]]);
    expect(listings().every((c) => c.key === "v1")).toBe(true);
  });

  it("tiles and rows follow a change of language", async () => {
    answer = () => ({
      folders: [{ key: "v1/a", name: "a", count: 2, bytes: 2048, selected: 0, has_folders: false }],
      files: [fileEntry(1, { state: "damaged", size: 1_500_000, mtime: 133_580_000_000_000_000 })],
      total: 1,
      count: 3,
    });
    await show();
    const texts = () => [
      document.querySelector(".file-tile .status")!.textContent,
      document.querySelector(".file-tile .tile-meta .num")!.textContent,
      document.querySelector(".folder-tile .tile-meta")!.textContent,
      document.querySelector(".folder-tile .tile-check")!.getAttribute("aria-label"),
    ];
    const english = texts();
    await act(async () => setLanguage("pt-BR", false));
    const other = texts();
    expect(other[0]).toBe(msg("estado-damaged"));
    expect(other[3]).toBe(msg("arquivos-marcar-pasta", { nome: "a" }));
    for (let i = 0; i < english.length; i++) expect(other[i]).not.toBe(english[i]);
    fireEvent.click(document.querySelectorAll(".view-btn")[1]!);
    const row = document.querySelector(".list-space .list-row:not(.folder-row)")!;
    const date = row.querySelector(".c-date")!.textContent;
    await act(async () => setLanguage("en", false));
    expect(row.querySelector(".c-date")!.textContent).not.toBe(date);
    expect(row.querySelector(".status")!.textContent).toBe(msg("estado-damaged"));
  });

  it("a search that finds nothing says so and offers the whole disk from its root", async () => {
    vi.useFakeTimers();
    answer = (c) => ({ trail: c.key === "v1" ? [{ key: "v1", name: "root" }] : [{ key: "v1", name: "root" }, { key: "v1/a", name: "a" }] });
    await show();
    await act(async () => {
      fireEvent.change(screen.getByRole("searchbox"), { target: { value: "zz" } });
      vi.advanceTimersByTime(250);
    });
    // At the root there is nowhere wider to look.
    expect(document.querySelector(".fs-empty")!.textContent).toContain(msg("arquivos-busca-nada", { busca: "zz" }));
    expect(document.querySelector(".fs-empty .btn")).toBeNull();
  });

  it("from a subfolder, the offer searches the whole volume with the same words", async () => {
    vi.useFakeTimers();
    answer = (c) => ({
      trail: c.key === "v1" ? [{ key: "v1", name: "root" }] : [{ key: "v1", name: "root" }, { key: "v1/a", name: "a" }],
      folders: c.key === "v1" && c.query === "" ? [{ key: "v1/a", name: "a", count: 1, bytes: 1, selected: 0, has_folders: false }] : [],
      total: c.key === "v1" && c.query === "zz" ? 1 : 0,
      files: c.key === "v1" && c.query === "zz" ? [fileEntry(9, { name: "zz.txt" })] : [],
    });
    await show();
    await act(async () => fireEvent.click(screen.getByText("a", { selector: ".tile-name" })));
    await act(async () => {
      fireEvent.change(screen.getByRole("searchbox"), { target: { value: "zz" } });
      vi.advanceTimersByTime(250);
    });
    const offer = document.querySelector<HTMLButtonElement>(".fs-empty .btn")!;
    expect(offer.textContent).toBe(msg("arquivos-buscar-tudo"));
    await act(async () => fireEvent.click(offer));
    await act(async () => vi.advanceTimersByTime(250));
    expect(listings().at(-1)).toEqual({ key: "v1", kind: null, query: "zz", limit: 600 });
    expect(document.querySelector(".fs-empty")).toBeNull();
    expect(document.querySelector(".file-tile .tile-name")!.textContent).toBe("zz.txt");
  });

  it("Back leads to the analysis", async () => {
    const go = await show();
    fireEvent.click(screen.getByRole("button", { name: msg("voltar") }));
    expect(go).toHaveBeenCalledWith("analysis");
  });

  it("save is offered only with a selection", async () => {
    const go = await show();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: msg("arquivos-salvar") })));
    expect(go).toHaveBeenCalledWith("saveDest");
  });
});

describe("status badges", () => {
  it.each(["intact", "damaged", "partial", "unchecked"])("%s has its label and tooltip", (state) => {
    render(<StatusBadge state={state} />);
    const badge = document.querySelector(".status")!;
    expect(badge.className).toBe("status status-" + state);
    expect(badge.textContent).toBe(msg("estado-" + state));
    expect(badge.getAttribute("title")).toBe(msg("estado-" + state + "-dica"));
    expect(badge.querySelector("svg")).not.toBeNull();
  });
});

describe("folder tree", () => {
  it("rows open on a click, twisties fold without opening, and a folded-away current row leaves the first one reachable", async () => {
    const { FolderTree } = await import("../../src/screens/files/FolderTree");
    const onOpen = vi.fn();
    const onToggle = vi.fn();
    const kids = new Map([["r", [{ key: "r/a", name: "Deleted", count: 2, bytes: 1, selected: 0, has_folders: true }]]]);
    const { rerender } = render(
      <FolderTree roots={[{ key: "r", name: "Disk image · NTFS", count: 1234, }]} current="r/a" expanded={new Set(["r"])} children={kids} onOpen={onOpen} onToggle={onToggle} deletedName="Deleted" />,
    );
    const rows = screen.getAllByRole("treeitem");
    expect(rows.map((r) => [r.getAttribute("aria-level"), r.textContent, r.tabIndex])).toEqual([
      ["1", "Disk image · NTFS1,234", -1],
      ["2", "Deleted2", 0],
    ]);
    expect(rows[1]!.querySelector(".lucide-trash-2, .lucide-trash2")).not.toBeNull();
    fireEvent.click(rows[1]!.querySelector(".twisty")!);
    expect(onToggle).toHaveBeenCalledWith("r/a");
    expect(onOpen).not.toHaveBeenCalled();
    fireEvent.click(rows[0]!);
    expect(onOpen).toHaveBeenCalledWith("r");
    rerender(<FolderTree roots={[{ key: "r", name: "Disk image · NTFS", count: 1234 }]} current="r/a" expanded={new Set()} children={kids} onOpen={onOpen} onToggle={onToggle} />);
    expect(screen.getAllByRole("treeitem").map((r) => r.tabIndex)).toEqual([0]);
  });
});

describe("the deleted-files folder goes by its role", () => {
  // The analysis ran in Japanese; the page is now in English. The folder keeps its Japanese name
  // in the catalogue and on disk, and shows as English's "Deleted" with the bin; a folder of the
  // user's own that happens to be called "Deleted", or one deeper down, stays what it is.
  const JA = "削除されたファイル";
  const folder = (key: string, name: string): FolderEntry => ({ key, name, count: 1, bytes: 1, selected: 0, has_folders: true });
  const trash = (e: Element) => e.querySelector(".lucide-trash-2, .lucide-trash2") !== null;

  it.each([
    [1, JA, JA, true],
    [1, "Deleted", JA, false],
    [2, JA, JA, false],
    [1, JA, null, false],
    [1, "", "", false],
  ] as const)("at depth %i, %s with the analysis's name %s: %s", (depth, name, given, deleted) => {
    expect(isDeletedFolder(depth, name, given)).toBe(deleted);
  });

  it("in the tree", async () => {
    const { FolderTree } = await import("../../src/screens/files/FolderTree");
    const kids = new Map([
      ["r", [folder("r/" + JA, JA), folder("r/Deleted", "Deleted")]],
      ["r/" + JA, [folder("r/" + JA + "/" + JA, JA)]],
    ]);
    render(<FolderTree roots={[{ key: "r", name: "FAT32", count: 3 }]} current="r" expanded={new Set(["r", "r/" + JA])} children={kids} onOpen={vi.fn()} onToggle={vi.fn()} deletedName={JA} />);
    const rows = screen.getAllByRole("treeitem");
    expect(rows.map((r) => [r.querySelector(".tree-name")!.textContent, trash(r)])).toEqual([
      ["FAT32", false],
      ["Deleted", true],
      [JA, false],
      ["Deleted", false],
    ]);
    setLanguage("ja", false);
    await act(async () => undefined);
    cleanup();
    render(<FolderTree roots={[{ key: "r", name: "FAT32", count: 3 }]} current="r" expanded={new Set(["r"])} children={kids} onOpen={vi.fn()} onToggle={vi.fn()} deletedName={JA} />);
    expect(screen.getAllByRole("treeitem")[1]!.querySelector(".tree-name")!.textContent).toBe(msg("pasta-apagados"));
  });

  it("in the listing and the path, in grid and list", async () => {
    answer = (c) =>
      c.key === "v1"
        ? { folders: [folder("v1/" + JA, JA), folder("v1/DCIM", "DCIM")] }
        : { trail: [{ key: "v1", name: "v1" }, { key: c.key, name: JA }] };
    render(
      <FilesScreen
        state={{ ...newRecoveryState(), image: "/i.img", summary: SUMMARY, folderNames: { deleted: JA, orphans: "元のフォルダーなし" } }}
        merge={vi.fn()}
        go={vi.fn()}
        tech={false}
        about={null}
        restart={vi.fn()}
      />,
    );
    await act(async () => undefined);
    const tiles = [...document.querySelectorAll(".folder-tile")];
    expect(tiles.map((t) => [t.querySelector(".tile-name")!.textContent, trash(t)])).toEqual([
      ["Deleted", true],
      ["DCIM", false],
    ]);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: msg("arquivos-lista") })));
    const rows = [...document.querySelectorAll(".folder-row")];
    expect(rows.map((r) => [r.querySelector(".c-name")!.textContent, trash(r)])).toEqual([
      ["Deleted", true],
      ["DCIM", false],
    ]);
    await act(async () => fireEvent.click(rows[0]!));
    expect(listings().at(-1)!.key).toBe("v1/" + JA);
    expect(document.querySelector(".trail-part b")!.textContent).toBe("Deleted");
  });
});
