import { describe, expect, it } from "vitest";
import { backendApi } from "../../src/backend/api";
import { demoBackend } from "../../src/backend/demo";
import type { FileEntry, FolderListing } from "../../src/backend/types";
import { filesAfterSelection, pageToAsk, withCounts, withPage, type Held, type Kind, type Page, type View } from "../../src/screens/files/logic";

const KIND_CYCLE: Kind[] = ["photo", "video", "photo", "document", "photo", "other", "photo"];

/** A folder of n files of mixed kinds, listed as the backend lists it: from start, at most limit, folders on the first page. */
function folderOf(n: number) {
  const all: FileEntry[] = Array.from({ length: n }, (_, i) => ({
    id: i,
    name: `F${String(i).padStart(5, "0")}`,
    ext: "",
    folder: "",
    size: i,
    mtime: 0,
    kind: KIND_CYCLE[i % KIND_CYCLE.length]!,
    state: "intact",
    deleted: false,
    selected: false,
  }));
  return (view: View, page: Page): FolderListing => {
    const matching = all.filter((f) => view.kind === null || f.kind === view.kind);
    return {
      key: view.key,
      trail: [],
      folders: page.start === 0 ? [{ key: "sub", name: "sub", count: 1, bytes: 1, selected: 0, has_folders: false }] : [],
      files: matching.slice(page.start, page.start + page.limit),
      total: matching.length,
      selected: 0,
      count: n,
      start: page.start,
    };
  };
}

/** What the screen does for one view: asks what pageToAsk says and keeps what withPage gives. */
async function show(held: Held | null, view: View, reload: number, ask: (v: View, p: Page) => FolderListing | Promise<FolderListing>) {
  const page = pageToAsk(held, view, reload);
  const next = withPage(held, view, reload, page, await ask(view, page));
  return { page, held: next === null ? null : { listing: next, view, reload } };
}

const ids = (l: FolderListing) => l.files.map((f) => f.id);

describe("pages of a listing", () => {
  const ask = folderOf(1500);
  const whole = (kind: Kind | null) => ask({ key: "k", kind, query: "", limit: 0 }, { start: 0, limit: 1_000_000 });

  it.each([
    ["one file at a time", null, 1],
    ["7 at a time, the kinds' cycle", null, 7],
    ["600 at a time, as Show more asks", null, 600],
    ["one page larger than the folder", null, 5000],
    ["photos, 600 at a time", "photo", 600],
    ["videos, 13 at a time", "video", 13],
  ] as [string, Kind | null, number][])("%s: put end to end they are the whole listing", async (_what, kind, size) => {
    let view: View = { key: "k", kind, query: "", limit: size };
    let held: Held | null = null;
    const starts: number[] = [];
    for (;;) {
      const r = await show(held, view, 0, ask);
      expect(r.held).not.toBeNull();
      starts.push(r.page.start);
      held = r.held!;
      if (held.listing.files.length >= held.listing.total) break;
      view = { ...view, limit: view.limit + size };
    }
    expect(ids(held.listing)).toEqual(ids(whole(kind)));
    // Each request asked only for the files after those held, and the folders stayed.
    expect(starts).toEqual(Array.from({ length: starts.length }, (_, i) => i * size));
    expect(held.listing.folders.map((f) => f.key)).toEqual(["sub"]);
  });

  it("a kind chosen between pages asks from the start, and its own pages make its whole listing", async () => {
    let view: View = { key: "k", kind: "photo", query: "", limit: 600 };
    let held = (await show(null, view, 0, ask)).held!;
    view = { ...view, limit: 1200 };
    held = (await show(held, view, 0, ask)).held!;
    expect(held.listing.files).toHaveLength(857); // 1500 files, four in seven photos
    view = { ...view, kind: "video" };
    const r = await show(held, view, 0, ask);
    expect(r.page).toEqual({ start: 0, limit: 1200 });
    held = r.held!;
    expect(ids(held.listing)).toEqual(ids(whole("video")));
    expect(held.listing.files.every((f) => f.kind === "video")).toBe(true);
  });

  it.each([
    ["a reply for another kind", (v: View) => ({ ...v, kind: "video" as Kind })],
    ["a reply for another folder", (v: View) => ({ ...v, key: "elsewhere" })],
  ])("%s is not appended", async (_what, other) => {
    const view: View = { key: "k", kind: "photo", query: "", limit: 600 };
    const held = (await show(null, view, 0, ask)).held!;
    const more = { ...view, limit: 1200 };
    const page = pageToAsk(held, more, 0);
    expect(page).toEqual({ start: 600, limit: 600 });
    // The held listing is of another view than the one the page was asked for.
    expect(withPage({ ...held, view: other(view) }, more, 0, page, ask(more, page))).toBeNull();
  });

  it.each([
    ["starting elsewhere than where the files held end", { start: 599 }],
    ["of a listing with another total", { total: 856 }],
    ["of another folder", { key: "other" }],
  ])("a page %s asks from the start again", async (_what, change) => {
    const view: View = { key: "k", kind: "photo", query: "", limit: 600 };
    const held = (await show(null, view, 0, ask)).held!;
    const more = { ...view, limit: 1200 };
    const page = pageToAsk(held, more, 0);
    expect(withPage(held, more, 0, page, { ...ask(more, page), ...change })).toBeNull();
  });

  it("after a selection only the backend can tell about, the listing is asked again from its first file", async () => {
    const view: View = { key: "k", kind: null, query: "", limit: 1200 };
    const held = (await show(null, view, 0, ask)).held!;
    expect(pageToAsk(held, view, 1)).toEqual({ start: 0, limit: 1200 });
    expect(pageToAsk(held, { ...view, limit: 1800 }, 0)).toEqual({ start: 1200, limit: 600 });
  });

  it("the demo backend's folder of 3,000 photos pages to its last photo", async () => {
    demoBackend.tickMs = 1;
    await backendApi.analyze("/media/ana/Backup/camera-3000-fotos.img", "Deleted", "No folder", null);
    const key = "v1/DCIM/Camera";
    const all = await backendApi.folder(key, null, "", 10_000);
    expect(all.files).toHaveLength(3000);
    for (const size of [600, 1000, 7]) {
      let view: View = { key, kind: null, query: "", limit: size };
      let held: Held | null = null;
      while (held === null || held.listing.files.length < held.listing.total) {
        const r = await show(held, view, 0, (v, p) => backendApi.folder(v.key, v.kind, v.query, p.limit, p.start === 0 ? undefined : p.start));
        held = r.held!;
        view = { ...view, limit: view.limit + size };
      }
      expect(ids(held.listing)).toEqual(ids(all));
      expect(held.listing.files.at(-1)!.name).toBe("IMG_003000.JPG");
    }
  });
});

describe("a selection applied to the files held", () => {
  // Folder "k" below "root", holding files 0-9, of which 2 and 3 are selected.
  const held = (query: string): Held => ({
    view: { key: "k", kind: null, query, limit: 600 },
    reload: 0,
    listing: {
      ...folderOf(10)({ key: "k", kind: null, query, limit: 600 }, { start: 0, limit: 600 }),
      trail: [{ key: "root", name: "" }, { key: "k", name: "k" }],
      files: folderOf(10)({ key: "k", kind: null, query, limit: 600 }, { start: 0, limit: 600 }).files.map((f) => ({ ...f, selected: f.id === 2 || f.id === 3 })),
    },
  });
  const on = (files: { id: number; selected: boolean }[] | null) => files && files.filter((f) => f.selected).map((f) => f.id);
  it.each([
    ["a file", "", null, [5], true, [2, 3, 5]],
    ["a file unselected", "", null, [2], false, [3]],
    ["the folder shown: all", "", "k", [], true, [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]],
    ["the folder above it: none left", "", "root", [], false, []],
    ["a folder below it, which holds none of its own files", "", "k/sub", [], true, [2, 3]],
    ["the folder shown, in a search", "x", "k", [], true, [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]],
    ["a file, in a search", "x", null, [7], true, [2, 3, 7]],
    ["a folder below it, in a search: only the backend can tell", "x", "k/sub", [], true, null],
  ] as [string, string, string | null, number[], boolean, number[] | null][])("%s", (_what, query, folder, ids, value, selected) => {
    expect(on(filesAfterSelection(held(query), { folder, ids, on: value }))).toEqual(selected);
  });

  it("the counts asked for afterwards are taken only for the same folder and number of files", () => {
    const h = held("");
    const reply = { ...h.listing, files: [], selected: 10, count: 12, folders: [{ key: "k/sub", name: "sub", count: 2, bytes: 1, selected: 2, has_folders: false }] };
    const next = withCounts(h, reply)!;
    expect([next.selected, next.count, next.folders, next.files]).toEqual([10, 12, reply.folders, h.listing.files]);
    expect(withCounts(h, { ...reply, total: 9 })).toBeNull();
    expect(withCounts(h, { ...reply, key: "root" })).toBeNull();
  });
});
