import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { backendApi } from "../../src/backend/api";
import {
  cachedThumbnail,
  DWELL_MS,
  MAX_IN_FLIGHT,
  requestThumbnail,
  resetThumbnails,
  setThumbnailBudget,
  THUMB_CACHE_BYTES,
  thumbnailCacheUse,
  thumbnailsInFlight,
  useThumbnail,
} from "../../src/screens/files/thumbnails";

let pending: Map<number, (v: string | null) => void>;
let refuse: Map<number, () => void>;
let asked: number[];
let sides: (number | undefined)[];

beforeEach(() => {
  resetThumbnails();
  pending = new Map();
  refuse = new Map();
  asked = [];
  sides = [];
  vi.spyOn(backendApi, "preview").mockImplementation((id, side) => {
    asked.push(id);
    sides.push(side);
    return new Promise((r, j) => {
      pending.set(id, r);
      refuse.set(id, () => j({ code: "io", detail: "" }));
    });
  });
});
afterEach(async () => {
  // Answer whatever is still out, so the next test starts with free slots.
  for (const r of pending.values()) r(null);
  await flush();
  setThumbnailBudget(THUMB_CACHE_BYTES);
});

const flush = () => new Promise((r) => setTimeout(r, 0));

describe("thumbnails", () => {
  it("asks for at most MAX_IN_FLIGHT at a time, and never for tiles that left before their turn", async () => {
    const n = MAX_IN_FLIGHT;
    const got = new Map<number, string | null>();
    const withdraw = Array.from({ length: 2 * n + 2 }, (_, id) => requestThumbnail(id, (v) => got.set(id, v)));
    const first = Array.from({ length: n }, (_, id) => id);
    expect(asked).toEqual(first);
    expect(thumbnailsInFlight()).toBe(n);
    for (let id = n; id < 2 * n; id++) withdraw[id]!();
    pending.get(0)!("data:image/jpeg;base64,AAAA0");
    pending.get(1)!(null);
    await flush();
    expect(asked).toEqual([...first, 2 * n, 2 * n + 1]);
    // The backend's reply is already small: shown as it came.
    expect(got.get(0)).toBe("data:image/jpeg;base64,AAAA0");
    expect(got.get(1)).toBeNull();
  });

  it("keeps the small picture and never asks twice; a refused preview is asked again later", async () => {
    requestThumbnail(1, () => undefined, 264);
    requestThumbnail(2, () => undefined);
    pending.get(1)!("data:image/png;base64,BIG1");
    refuse.get(2)!();
    await flush();
    await flush();
    expect(sides).toEqual([264, undefined]);
    expect(cachedThumbnail(1)).toBe("data:image/png;base64,BIG1");
    expect(cachedThumbnail(2)).toBeUndefined();
    const seen: (string | null)[] = [];
    requestThumbnail(1, (v) => seen.push(v));
    requestThumbnail(2, () => undefined);
    expect(seen).toEqual(["data:image/png;base64,BIG1"]);
    expect(asked).toEqual([1, 2, 2]);
  });

  it("only data: URLs of images are shown", async () => {
    const got: (string | null)[] = [];
    requestThumbnail(3, (v) => got.push(v));
    pending.get(3)!("data:text/html,<script>");
    await flush();
    expect(got).toEqual([null]);
  });

  it("a reply for the catalogue of an earlier analysis is dropped", async () => {
    const got: (string | null)[] = [];
    requestThumbnail(4, (v) => got.push(v));
    resetThumbnails();
    pending.get(4)!("data:image/png;base64,OLD4");
    await flush();
    expect(got).toEqual([]);
    expect(cachedThumbnail(4)).toBeUndefined();
  });

  it("keeps pictures within its budget, the least recently shown going first; one that went is asked again", async () => {
    const small = "data:image/png;base64,BIG1".length;
    setThumbnailBudget(3 * small);
    const answer = async (id: number, value: string | null) => {
      requestThumbnail(id, () => undefined);
      pending.get(id)!(value);
      await flush();
      await flush();
    };
    await answer(1, "data:image/png;base64,BIG1");
    await answer(2, "data:image/png;base64,BIG2");
    await answer(3, "data:image/png;base64,BIG3");
    await answer(9, null); // cannot be previewed: kept apart, never asked again
    expect(cachedThumbnail(1)).toBe("data:image/png;base64,BIG1"); // shown again: now the newest
    await answer(4, "data:image/png;base64,BIG4");
    expect(cachedThumbnail(2)).toBeUndefined();
    for (const id of [1, 3, 4]) expect(cachedThumbnail(id)).toBe(`data:image/png;base64,BIG${id}`);
    expect(thumbnailCacheUse()).toEqual({ pictures: 3, bytes: 3 * small });

    // Scrolled back: the tile of the picture that went asks for it again and gets it.
    const seen: (string | null)[] = [];
    requestThumbnail(2, (v) => seen.push(v));
    requestThumbnail(9, (v) => seen.push(v));
    expect(asked).toEqual([1, 2, 3, 9, 4, 2]);
    pending.get(2)!("data:image/png;base64,BIG2");
    await flush();
    await flush();
    expect(seen).toEqual([null, "data:image/png;base64,BIG2"]);
    expect(cachedThumbnail(1)).toBeUndefined(); // the least recently shown of 1, 3, 4
    expect(thumbnailCacheUse().bytes).toBe(3 * small);
  });
});

// The one observer the tiles share, driven by hand: `near(el, yes)` tells it a tile came within
// reach of the view or left it.
class FakeObserver {
  static current: FakeObserver | null = null;
  watched = new Set<Element>();
  constructor(private readonly report: (entries: { target: Element; isIntersecting: boolean }[]) => void) {
    FakeObserver.current = this;
  }
  observe(el: Element) {
    this.watched.add(el);
  }
  unobserve(el: Element) {
    this.watched.delete(el);
  }
  disconnect() {
    this.watched.clear();
  }
  near(el: Element, yes: boolean) {
    if (this.watched.has(el)) this.report([{ target: el, isIntersecting: yes }]);
  }
}

describe("a tile's picture is asked for once the tile stays near the view", () => {
  // Each step: a tile comes near ("in"), leaves ("out"), or unmounts ("gone"), then that many ms pass.
  type Step = ["in" | "out" | "gone", number];
  const cases: { name: string; steps: Step[]; asked: boolean }[] = [
    { name: "stays", steps: [["in", DWELL_MS]], asked: true },
    { name: "flung past", steps: [["in", DWELL_MS / 2], ["out", DWELL_MS * 2]], asked: false },
    { name: "flung past, then stopped at", steps: [["in", DWELL_MS / 2], ["out", DWELL_MS], ["in", DWELL_MS]], asked: true },
    { name: "unmounted first", steps: [["in", DWELL_MS / 2], ["gone", DWELL_MS * 2]], asked: false },
  ];
  it.each(cases)("$name", async ({ steps, asked: wanted }) => {
    vi.useFakeTimers();
    vi.stubGlobal("IntersectionObserver", FakeObserver);
    try {
      const el = document.createElement("span");
      const hook = renderHook(() => useThumbnail(7, true, { current: el }));
      for (const [what, ms] of steps) {
        act(() => {
          if (what === "gone") hook.unmount();
          else FakeObserver.current!.near(el, what === "in");
        });
        act(() => void vi.advanceTimersByTime(ms));
      }
      expect(asked).toEqual(wanted ? [7] : []);
      if (wanted) {
        await act(async () => {
          pending.get(7)!("data:image/png;base64,BIG7");
          await vi.runAllTimersAsync();
        });
        expect(hook.result.current).toBe("data:image/png;base64,BIG7");
      }
      hook.unmount();
    } finally {
      vi.unstubAllGlobals();
      vi.useRealTimers();
    }
  });
});
