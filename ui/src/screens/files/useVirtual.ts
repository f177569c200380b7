// A small windowing helper: only the rows near the view are rendered, so a folder of a
// hundred thousand files costs what a screenful costs.
import { useEffect, useLayoutEffect, useRef, useState, type RefObject } from "react";

export interface VirtualWindow {
  first: number;
  last: number; // exclusive
  width: number;
}

/** The range of rows [first, last) to render for rows of a fixed height, with some spare. */
export function visibleRows(scrollTop: number, viewHeight: number, rowHeight: number, rows: number, spare: number): [number, number] {
  if (rows <= 0 || rowHeight <= 0) return [0, 0];
  const first = Math.max(0, Math.min(rows - 1, Math.floor(scrollTop / rowHeight) - spare));
  const last = Math.min(rows, Math.ceil((scrollTop + viewHeight) / rowHeight) + spare);
  return [first, Math.max(first, last)];
}

/**
 * Follows a scrolling element's size and position and re-renders only when the set of rows
 * in view changes. rowHeight may depend on the width, so it is a function of it. Sizes are
 * read only when the element is resized and the position only when it scrolls: reading them
 * after every render would force the browser to lay the page out again each time.
 */
export function useVirtual(
  ref: RefObject<HTMLElement | null>,
  rows: number,
  rowHeight: (width: number) => number,
  offset = 0,
  spare = 3,
): VirtualWindow {
  const heightOf = useRef(rowHeight);
  heightOf.current = rowHeight;
  const rowsRef = useRef(rows);
  rowsRef.current = rows;
  const box = useRef({ top: 0, width: 0, height: 0 });
  const [win, setWin] = useState<VirtualWindow>({ first: 0, last: Math.min(rows, 30), width: 0 });

  const update = useRef(() => undefined as void);
  update.current = () => {
    const { top, width, height } = box.current;
    const [first, last] = visibleRows(Math.max(0, top - offset), height || 800, heightOf.current(width), rowsRef.current, spare);
    setWin((w) => (w.first === first && w.last === last && w.width === width ? w : { first, last, width }));
  };

  useLayoutEffect(() => {
    const el = ref.current;
    if (el) box.current = { top: el.scrollTop, width: el.clientWidth, height: el.clientHeight };
    update.current();
  }, [ref]);

  // The number of rows changed: the same view, another range.
  useLayoutEffect(() => {
    update.current();
  }, [rows]);

  useEffect(() => {
    const el = ref.current;
    if (!el) return;
    let frame = 0;
    const onScroll = () => {
      if (frame) return;
      frame = requestAnimationFrame(() => {
        frame = 0;
        box.current = { ...box.current, top: el.scrollTop };
        update.current();
      });
    };
    el.addEventListener("scroll", onScroll, { passive: true });
    const ro =
      typeof ResizeObserver === "undefined"
        ? null
        : new ResizeObserver(() => {
            box.current = { top: el.scrollTop, width: el.clientWidth, height: el.clientHeight };
            update.current();
          });
    ro?.observe(el);
    return () => {
      el.removeEventListener("scroll", onScroll);
      ro?.disconnect();
      if (frame) cancelAnimationFrame(frame);
    };
  }, [ref]);

  return win;
}
