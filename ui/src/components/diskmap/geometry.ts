// The disk map's arithmetic, apart from the canvas so it can be checked on its own.

export type CellState = "ok" | "unread" | "skip" | "bad";

export const PITCH = 12;
export const SQUARE = 10;

/** A mapfile status letter as the map shows it; an unknown letter counts as not read. */
export function cellState(ch: string): CellState {
  if (ch === "+") return "ok";
  if (ch === "*" || ch === "/") return "skip";
  if (ch === "-") return "bad";
  return "unread";
}

/**
 * The problem areas as the map shows them: runs of squares with something unread in them
 * (still to be trimmed or scraped, or unreadable), so the count and the map always agree.
 */
export function problemAreas(cells: string): number {
  let areas = 0;
  let inside = false;
  for (const ch of cells) {
    const problem = cellState(ch) === "skip" || cellState(ch) === "bad";
    if (problem && !inside) areas += 1;
    inside = problem;
  }
  return areas;
}

/** Columns that fit the container (800px when it cannot be measured), at least 32. */
export function mapColumns(containerWidth: number | null | undefined): number {
  const w = containerWidth && containerWidth > 0 ? containerWidth : 800;
  return Math.max(32, Math.floor((w - 36 + 2) / PITCH));
}

export function mapRows(cells: number, columns: number): number {
  return Math.ceil(cells / columns);
}

/** The cell under a point of the canvas, or null when the point is past the last cell. */
export function cellAt(x: number, y: number, columns: number, count: number, rtl: boolean): number | null {
  if (x < 0 || y < 0) return null;
  let col = Math.floor(x / PITCH);
  const row = Math.floor(y / PITCH);
  if (col >= columns) return null;
  if (rtl) col = columns - 1 - col;
  const i = row * columns + col;
  return i < count ? i : null;
}

/** Where cell i is drawn, mirrored in right-to-left documents. */
export function cellOrigin(i: number, columns: number, rtl: boolean): { x: number; y: number } {
  const col = i % columns;
  return { x: (rtl ? columns - 1 - col : col) * PITCH, y: Math.floor(i / columns) * PITCH };
}

/** The cell holding the reading position, or null when the size is unknown. */
export function cursorCell(pos: number, size: number, count: number): number | null {
  if (!(size > 0) || count === 0) return null;
  return Math.max(0, Math.min(count - 1, Math.floor((pos / size) * count)));
}

export interface MapColours {
  unread: string;
  unreadEdge: string;
  ok: string;
  bad: string;
  skipped: string;
  pattern: string;
  cursor: string;
}

type Ctx = Pick<
  CanvasRenderingContext2D,
  | "clearRect"
  | "beginPath"
  | "fill"
  | "stroke"
  | "moveTo"
  | "lineTo"
  | "arc"
  | "roundRect"
  | "fillStyle"
  | "strokeStyle"
  | "lineWidth"
  | "globalAlpha"
  | "lineCap"
>;

/** Draws every square, its mark, and the cursor's outline. */
export function drawMap(ctx: Ctx, cells: string, columns: number, rtl: boolean, cursor: number | null, c: MapColours): void {
  const rows = mapRows(cells.length, columns);
  ctx.clearRect(0, 0, columns * PITCH, rows * PITCH);
  for (let i = 0; i < cells.length; i++) {
    const { x, y } = cellOrigin(i, columns, rtl);
    const state = cellState(cells[i]);
    ctx.globalAlpha = 1;
    ctx.beginPath();
    ctx.roundRect(x, y, SQUARE, SQUARE, 2);
    ctx.fillStyle = state === "ok" ? c.ok : state === "bad" ? c.bad : state === "skip" ? c.skipped : c.unread;
    ctx.fill();
    if (state === "unread") {
      ctx.beginPath();
      ctx.roundRect(x + 0.5, y + 0.5, SQUARE - 1, SQUARE - 1, 1.5);
      ctx.lineWidth = 1;
      ctx.strokeStyle = c.unreadEdge;
      ctx.stroke();
    } else if (state === "bad") {
      ctx.globalAlpha = 0.9;
      ctx.beginPath();
      ctx.moveTo(x + 2.5, y + 2.5);
      ctx.lineTo(x + 7.5, y + 7.5);
      ctx.moveTo(x + 7.5, y + 2.5);
      ctx.lineTo(x + 2.5, y + 7.5);
      ctx.lineWidth = 1.5;
      ctx.lineCap = "round";
      ctx.strokeStyle = c.pattern;
      ctx.stroke();
    } else if (state === "skip") {
      ctx.globalAlpha = 0.95;
      ctx.beginPath();
      ctx.arc(x + SQUARE / 2, y + SQUARE / 2, 1.8, 0, Math.PI * 2);
      ctx.fillStyle = c.pattern;
      ctx.fill();
    }
  }
  ctx.globalAlpha = 1;
  if (cursor !== null) {
    const { x, y } = cellOrigin(cursor, columns, rtl);
    ctx.beginPath();
    ctx.roundRect(x - 1, y - 1, PITCH, PITCH, 3);
    ctx.lineWidth = 2;
    ctx.strokeStyle = c.cursor;
    ctx.stroke();
  }
}
