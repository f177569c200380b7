import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { formatSize, msg, useLanguage } from "../../i18n";
import {
  cellAt,
  cellState,
  cursorCell,
  drawMap,
  mapColumns,
  mapRows,
  PITCH,
  type CellState,
  type MapColours,
} from "./geometry";
import "./diskmap.css";

const STATE_MSG: Record<CellState, string> = { ok: "mapa-ok", unread: "mapa-unread", skip: "mapa-skip", bad: "mapa-bad" };

function colours(el: Element): MapColours {
  const s = getComputedStyle(el);
  const v = (name: string) => `rgb(${s.getPropertyValue(name).trim() || "128 128 128"})`;
  return {
    unread: v("--map-unread"),
    unreadEdge: v("--map-unread-edge"),
    ok: v("--map-ok"),
    bad: v("--map-bad"),
    skipped: v("--map-skipped"),
    pattern: v("--map-pattern"),
    cursor: v("--map-cursor"),
  };
}

function isRtl(): boolean {
  return typeof document !== "undefined" && document.documentElement.dir === "rtl";
}

/** The block text of cell i: its number, its byte range and what the copy made of it. */
export function blockText(i: number, cells: string, size: number): string {
  const block = size / Math.max(1, cells.length);
  return msg("mapa-bloco", {
    n: i + 1,
    de: formatSize(i * block),
    ate: formatSize((i + 1) * block),
    estado: msg(STATE_MSG[cellState(cells[i])]),
  });
}

export interface LegendEntry {
  state: CellState;
  bytes: number;
}

/** The map of the disk: one square per share of it, coloured by what the copy has read. */
/** `reading` false (a copy paused or stopped) leaves out the marker of the block being read. */
export function DiskMap({
  cells,
  pos,
  size,
  legend,
  reading = true,
}: {
  cells: string;
  pos: number;
  size: number;
  legend: LegendEntry[];
  reading?: boolean;
}) {
  useLanguage();
  const wrap = useRef<HTMLElement>(null);
  const canvas = useRef<HTMLCanvasElement>(null);
  const [columns, setColumns] = useState(80);
  // The square last pointed at; its text is made from the cells of each drawing, so it
  // follows the block when the copy changes it.
  const [hovered, setHovered] = useState<number | null>(null);
  const rtl = isRtl();

  useLayoutEffect(() => {
    const measure = () => setColumns(mapColumns(wrap.current?.clientWidth));
    measure();
    window.addEventListener("resize", measure);
    return () => window.removeEventListener("resize", measure);
  }, []);

  const rows = mapRows(cells.length, columns);
  const width = columns * PITCH - 2;
  const height = Math.max(0, rows * PITCH - 2);
  const cursor = reading ? cursorCell(pos, size, cells.length) : null;

  useEffect(() => {
    const el = canvas.current;
    if (el === null || cells.length === 0) return;
    const ratio = window.devicePixelRatio || 1;
    el.width = Math.round(width * ratio);
    el.height = Math.round(height * ratio);
    let ctx: CanvasRenderingContext2D | null = null;
    try {
      ctx = el.getContext("2d");
    } catch {
      ctx = null;
    }
    if (ctx === null) return;
    ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    drawMap(ctx, cells, columns, rtl, cursor, colours(el));
  }, [cells, cursor, columns, rtl, width, height]);

  const onMove = (e: React.MouseEvent<HTMLCanvasElement>) => {
    const r = e.currentTarget.getBoundingClientRect();
    const i = cellAt(e.clientX - r.left, e.clientY - r.top, columns, cells.length, rtl);
    if (i !== null) setHovered(i);
  };
  const hover = hovered !== null && hovered < cells.length ? blockText(hovered, cells, size) : null;

  return (
    <section className="card disk-map" aria-labelledby="map-title" ref={wrap}>
      <header className="map-head">
        <h2 id="map-title" className="card-title">
          {msg("mapa-titulo")}
        </h2>
        <span className="chip chip-small num">{msg("mapa-escala", { tamanho: formatSize(size / Math.max(1, cells.length)) })}</span>
        <span className="map-hover num" aria-live="polite">
          {hover ?? msg("mapa-passe-mouse")}
        </span>
      </header>
      <div className="map-wrap">
        <canvas
          id="map"
          ref={canvas}
          role="img"
          aria-label={msg("mapa-titulo")}
          title={hover ?? undefined}
          style={{ width, height }}
          onMouseMove={onMove}
        />
      </div>
      <ul className="map-legend">
        {legend.map((l) => (
          <li key={l.state}>
            <span className={"swatch swatch-" + l.state} aria-hidden="true" />
            <span>{msg(STATE_MSG[l.state])}</span>
            <b className="num">{formatSize(l.bytes)}</b>
          </li>
        ))}
        {reading ? (
          <li>
            <span className="swatch swatch-cursor" aria-hidden="true" />
            <span>{msg("mapa-lendo")}</span>
          </li>
        ) : null}
      </ul>
    </section>
  );
}
