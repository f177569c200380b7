// Photo thumbnails. The backend answers a preview already small (a few kilobytes: the camera's
// own thumbnail, or the photo scaled to the tile), so it is shown as it comes: decoding and
// scaling a camera's whole photo here held the page's thread for seconds and lost clicks. At
// most eight previews are asked for at a time, and only for tiles that are still wanted.
//
// The small pictures are kept up to a budget, the least recently shown going first: a card
// of a hundred thousand photos would otherwise keep gigabytes of them for the life of the
// page. A tile whose picture went asks for it again when it comes back into view.
import { useEffect, useState, type RefObject } from "react";
import { backendApi } from "../../backend/api";
import { previewSource } from "../../chrome/PreviewImage";

// Replies are small now, so as many are asked for as the backend has cores to make them on.
export const MAX_IN_FLIGHT = 8;

type Listener = (value: string | null) => void;
interface Wanted {
  id: number;
  /** The tile's longer side in the screen's pixels, or undefined when it could not be measured. */
  side: number | undefined;
  listeners: Set<Listener>;
}

/** About how many bytes of small pictures are kept. */
export const THUMB_CACHE_BYTES = 64 * 1024 * 1024;

// A Map keeps insertion order: a picture shown again is moved to the end, so the first one is
// always the least recently shown.
const cache = new Map<number, string>();
let cachedBytes = 0;
let budget = THUMB_CACHE_BYTES;
// Photos that cannot be previewed: never asked again, and they cost next to nothing.
const none = new Set<number>();

function remember(id: number, value: string | null): void {
  if (value === null) {
    none.add(id);
    return;
  }
  const old = cache.get(id);
  if (old !== undefined) {
    cache.delete(id);
    cachedBytes -= old.length;
  }
  cache.set(id, value);
  // A data: URL is ASCII, so its length is its size in bytes.
  cachedBytes += value.length;
  for (const [oldest, v] of cache) {
    if (cachedBytes <= budget || oldest === id) break;
    cache.delete(oldest);
    cachedBytes -= v.length;
  }
}

/** The picture of a photo, moved to the most recently shown; undefined when not kept. */
function recall(id: number): string | null | undefined {
  if (none.has(id)) return null;
  const v = cache.get(id);
  if (v !== undefined) {
    cache.delete(id);
    cache.set(id, v);
  }
  return v;
}
let queue: Wanted[] = [];
let inFlight = 0;
let generation = 0;
const running = new Map<number, Set<Listener>>();

/** A new analysis: the file ids of the old catalogue mean nothing any more. */
export function resetThumbnails(): void {
  generation++;
  cache.clear();
  cachedBytes = 0;
  none.clear();
  queue = [];
  running.clear();
}

/** Sets how many bytes of pictures are kept (tests use a small budget). */
export function setThumbnailBudget(bytes: number): void {
  budget = bytes;
}

export function cachedThumbnail(id: number): string | null | undefined {
  return recall(id);
}

/** The pictures kept and their bytes (for tests and the memory bench). */
export function thumbnailCacheUse(): { pictures: number; bytes: number } {
  return { pictures: cache.size, bytes: cachedBytes };
}

/** How many previews are being asked for right now (for tests). */
export function thumbnailsInFlight(): number {
  return inFlight;
}

function pump(): void {
  while (inFlight < MAX_IN_FLIGHT && queue.length > 0) {
    const job = queue.shift()!;
    const gen = generation;
    inFlight++;
    running.set(job.id, job.listeners);
    backendApi
      .preview(job.id, job.side)
      .then((reply) => previewSource(reply))
      .then(
        (small) => {
          if (gen !== generation) return;
          remember(job.id, small);
          for (const l of job.listeners) l(small);
        },
        () => undefined, // a refused preview is not kept: a tile made later asks again
      )
      .finally(() => {
        if (gen === generation) running.delete(job.id);
        inFlight--;
        pump();
      });
  }
}

/**
 * Asks for a thumbnail for a tile `side` pixels wide on the screen; the returned function
 * withdraws the wish (the tile left the view).
 */
export function requestThumbnail(id: number, listener: Listener, side?: number): () => void {
  const cached = recall(id);
  if (cached !== undefined) {
    listener(cached);
    return () => undefined;
  }
  const busy = running.get(id);
  if (busy) {
    busy.add(listener);
    return () => busy.delete(listener);
  }
  let job = queue.find((j) => j.id === id);
  if (!job) {
    job = { id, side, listeners: new Set() };
    queue.push(job);
  }
  job.listeners.add(listener);
  const mine = job;
  pump();
  return () => {
    mine.listeners.delete(listener);
    if (mine.listeners.size === 0) queue = queue.filter((j) => j !== mine);
  };
}

// One observer for every tile. A tile must stay within reach of the view a moment before its
// picture is asked for: dragging the scroll bar through a hundred thousand photos passes tiles
// that are never really seen, and making their pictures only took time and memory from the ones
// the user stops at.
export const DWELL_MS = 150;
let observer: IntersectionObserver | null = null;
const nearView = new Map<Element, { onNear: () => void; timer: ReturnType<typeof setTimeout> | null }>();

function watchNearView(el: Element, onNear: () => void): () => void {
  observer ??= new IntersectionObserver(
    (entries) => {
      for (const e of entries) {
        const w = nearView.get(e.target);
        if (!w) continue;
        if (!e.isIntersecting) {
          if (w.timer !== null) clearTimeout(w.timer);
          w.timer = null;
        } else if (w.timer === null) {
          const target = e.target;
          w.timer = setTimeout(() => {
            nearView.delete(target);
            observer?.unobserve(target);
            w.onNear();
          }, DWELL_MS);
        }
      }
    },
    { rootMargin: "200px" },
  );
  nearView.set(el, { onNear, timer: null });
  observer.observe(el);
  return () => {
    const w = nearView.get(el);
    if (!w) return;
    if (w.timer !== null) clearTimeout(w.timer);
    nearView.delete(el);
    observer?.unobserve(el);
  };
}

/** A tile's width in the screen's pixels, so a high-density screen gets a sharp enough picture. */
function tileSide(el: Element | null): number | undefined {
  const width = el?.getBoundingClientRect().width ?? 0;
  return width > 0 ? Math.ceil(width * (window.devicePixelRatio || 1)) : undefined;
}

/**
 * The thumbnail of a photo tile: asked for once the tile comes within 200 px of the view,
 * withdrawn when the tile goes before its turn came.
 */
export function useThumbnail(id: number, photo: boolean, ref: RefObject<Element | null>): string | null {
  const [value, setValue] = useState<string | null>(() => (photo ? (recall(id) ?? null) : null));
  useEffect(() => {
    if (!photo) return;
    const cached = recall(id);
    if (cached !== undefined) {
      setValue(cached);
      return;
    }
    setValue(null);
    let withdraw: (() => void) | null = null;
    const el = ref.current;
    const start = () => {
      if (!withdraw) withdraw = requestThumbnail(id, setValue, tileSide(el));
    };
    if (typeof IntersectionObserver === "undefined" || el === null) {
      start();
      return () => withdraw?.();
    }
    const stopWatching = watchNearView(el, start);
    return () => {
      stopWatching();
      withdraw?.();
    };
  }, [id, photo]);
  return value;
}
