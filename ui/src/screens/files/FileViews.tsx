// The listing as a grid of tiles or as a table. Both render only the rows near the view.
import { Folder, Trash2 } from "lucide-react";
import { memo, useRef, type KeyboardEvent, type MouseEvent, type PointerEvent, type ReactNode } from "react";
import type { FileEntry, FolderEntry } from "../../backend/types";
import { PreviewImage } from "../../chrome/PreviewImage";
import { fileTimeToDate, formatSize, msg, useLanguage } from "../../i18n";
import { checkedOf, fileTooltip, folderLabel } from "./logic";
import { CheckMark, KindIcon, StatusBadge } from "./parts";
import { useThumbnail } from "./thumbnails";
import { useVirtual } from "./useVirtual";

export interface ViewProps {
  folders: FolderEntry[];
  files: FileEntry[];
  query: boolean;
  more: ReactNode;
  onOpen: (key: string) => void;
  onFolderCheck: (f: FolderEntry) => void;
  onFile: (f: FileEntry) => void;
  /** Changes when another folder or filter is shown, to scroll back to the top. */
  viewKey: string;
  /** The key of the deleted-files folder among these folders, if it is one of them. */
  deletedKey?: string | null;
}

const GAP = 14;
const MIN_TILE = 132;
const PAD_X = 20;
const PAD_TOP = 4;
/** Below the 4:3 picture: 8 px, the name line and the badge line. */
const TILE_TEXT = 52;

export function gridColumns(width: number): number {
  return Math.max(1, Math.floor((width - 2 * PAD_X + GAP) / (MIN_TILE + GAP)));
}

function gridRowHeight(width: number): number {
  const inner = Math.max(MIN_TILE, width - 2 * PAD_X);
  const cols = gridColumns(width);
  const tile = (inner - GAP * (cols - 1)) / cols;
  return Math.round(tile * 0.75 + TILE_TEXT + GAP);
}

function onActivate(e: KeyboardEvent, run: () => void) {
  if (e.key === " " || e.key === "Enter") {
    e.preventDefault();
    run();
  }
}

/** Arrow keys move between the focusable cells of a view. */
function moveFocus(e: KeyboardEvent<HTMLElement>, cols: number) {
  const step = { ArrowRight: 1, ArrowLeft: -1, ArrowDown: cols, ArrowUp: -cols }[e.key];
  if (step === undefined) return;
  const rtl = document.documentElement.dir === "rtl";
  const delta = rtl && (e.key === "ArrowRight" || e.key === "ArrowLeft") ? -step : step;
  const cur = (e.target as HTMLElement).closest<HTMLElement>("[data-index]");
  if (!cur) return;
  const next = Number(cur.dataset.index) + delta;
  const target = e.currentTarget.querySelector<HTMLElement>(`[data-index="${next}"] [data-focus], [data-index="${next}"][data-focus]`);
  if (target) {
    e.preventDefault();
    target.focus();
    target.scrollIntoView({ block: "nearest" });
  }
}

export function GridView(props: ViewProps) {
  const ref = useRef<HTMLDivElement>(null);
  const items = props.folders.length + props.files.length;
  const cols = (w: number) => gridColumns(w || 800);
  const rowsOf = (w: number) => Math.ceil(items / cols(w));
  const lastWidth = useRef(0);
  const win = useVirtual(ref, rowsOf(lastWidth.current), gridRowHeight, PAD_TOP, 2);
  lastWidth.current = win.width;
  const c = cols(win.width);
  const rows = Math.ceil(items / c);
  const rowH = gridRowHeight(win.width || 800);
  const out: ReactNode[] = [];
  for (let r = win.first; r < Math.min(win.last, rows); r++) {
    const cells: ReactNode[] = [];
    for (let i = r * c; i < Math.min(items, (r + 1) * c); i++) {
      if (i < props.folders.length) {
        const f = props.folders[i]!;
        cells.push(<FolderTile key={"d" + f.key} index={i} folder={f} deleted={f.key === props.deletedKey} onOpen={props.onOpen} onCheck={props.onFolderCheck} />);
      } else {
        const f = props.files[i - props.folders.length]!;
        cells.push(<FileTile key={"f" + f.id} index={i} file={f} onToggle={props.onFile} />);
      }
    }
    out.push(
      <div key={r} className="grid-row" style={{ transform: `translateY(${r * rowH}px)`, gridTemplateColumns: `repeat(${c}, minmax(0, 1fr))` }}>
        {cells}
      </div>,
    );
  }
  return (
    <div className="fs-scroll" ref={ref} onKeyDown={(e) => moveFocus(e, c)}>
      <div className="grid-space" style={{ height: rows * rowH }}>
        {out}
      </div>
      {props.more}
    </div>
  );
}

const FolderTile = memo(function FolderTile({
  folder,
  deleted,
  index,
  onOpen,
  onCheck,
}: {
  folder: FolderEntry;
  deleted: boolean;
  index: number;
  onOpen: (key: string) => void;
  onCheck: (f: FolderEntry) => void;
}) {
  useLanguage(); // memoised: its props do not change with the language, its texts do
  const Icon = deleted ? Trash2 : Folder;
  const name = folderLabel(folder.name, deleted);
  const checked = checkedOf(folder.selected, folder.count);
  return (
    <div className="tile folder-tile" data-index={index}>
      <button type="button" className="tile-open" data-focus onClick={() => onOpen(folder.key)}>
        <span className="tile-pic">
          <Icon size={40} strokeWidth={1.5} aria-hidden="true" />
        </span>
        <bdi className="tile-name">{name}</bdi>
        <span className="tile-meta">
          <span>{msg("arquivos-n", { n: folder.count })}</span>
          <span className="num">{formatSize(folder.bytes)}</span>
        </span>
      </button>
      <span
        role="checkbox"
        tabIndex={0}
        aria-checked={checked}
        aria-label={msg("arquivos-marcar-pasta", { nome: name })}
        className="tile-check"
        onClick={() => onCheck(folder)}
        onKeyDown={(e) => onActivate(e, () => onCheck(folder))}
      >
        <CheckMark checked={checked} />
      </span>
    </div>
  );
});

/**
 * A press and a release on the tile toggle it, wherever under the tile each lands. A click is not
 * enough: when the element under the press is replaced before the release (the placeholder by the
 * picture that just arrived), WebKit fires no click at all and the selection was silently lost.
 * A click from a pointer (detail 1 or more) was already counted at its release; one without
 * (assistive technology, a script) toggles by itself.
 */
function usePressToggle(toggle: () => void) {
  const pressed = useRef(false);
  return {
    onPointerDown: (e: PointerEvent) => {
      pressed.current = (e.button ?? 0) === 0;
    },
    onPointerUp: (e: PointerEvent) => {
      if (!pressed.current || (e.button ?? 0) !== 0) return;
      pressed.current = false;
      toggle();
    },
    onPointerCancel: () => {
      pressed.current = false;
    },
    onClick: (e: MouseEvent) => {
      if (e.detail === 0) toggle();
    },
  };
}

const FileTile = memo(function FileTile({ file, index, onToggle }: { file: FileEntry; index: number; onToggle: (f: FileEntry) => void }) {
  useLanguage();
  const pic = useRef<HTMLSpanElement>(null);
  const thumb = useThumbnail(file.id, file.kind === "photo", pic);
  const press = usePressToggle(() => onToggle(file));
  return (
    <div
      role="checkbox"
      aria-checked={file.selected}
      tabIndex={0}
      data-index={index}
      data-focus
      title={fileTooltip(file.folder, file.name)}
      className={"tile file-tile" + (file.selected ? " selected" : "")}
      {...press}
      onKeyDown={(e) => onActivate(e, () => onToggle(file))}
    >
      <span className="tile-pic" ref={pic}>
        {thumb !== null ? (
          <PreviewImage preview={thumb} />
        ) : (
          <span className="tile-kind">
            <KindIcon kind={file.kind} size={30} />
            {file.ext !== "" ? <span className="tile-ext">{file.ext.toUpperCase().slice(0, 5)}</span> : null}
          </span>
        )}
        {file.state === "damaged" ? <span className="tile-band" aria-hidden="true" /> : null}
      </span>
      <span className="tile-check">
        <CheckMark checked={file.selected ? "true" : "false"} />
      </span>
      <bdi className="tile-name">{file.name}</bdi>
      <span className="tile-meta">
        <StatusBadge state={file.state} />
        <span className="num">{formatSize(file.size)}</span>
      </span>
    </div>
  );
});

const ROW_H = 40;
const HEAD_H = 36;

export function ListView(props: ViewProps) {
  const ref = useRef<HTMLDivElement>(null);
  const items = props.folders.length + props.files.length;
  const win = useVirtual(ref, items, () => ROW_H, HEAD_H, 8);
  const cls = "list-row" + (props.query ? " with-folder" : "");
  const out: ReactNode[] = [];
  for (let i = win.first; i < Math.min(win.last, items); i++) {
    if (i < props.folders.length) {
      const f = props.folders[i]!;
      out.push(<FolderRow key={"d" + f.key} folder={f} deleted={f.key === props.deletedKey} index={i} query={props.query} onOpen={props.onOpen} onCheck={props.onFolderCheck} />);
    } else {
      const f = props.files[i - props.folders.length]!;
      out.push(<FileRow key={"f" + f.id} file={f} index={i} query={props.query} onToggle={props.onFile} />);
    }
  }
  return (
    <div className="fs-scroll list" ref={ref} role="table" aria-rowcount={items + 1} onKeyDown={(e) => moveFocus(e, 1)}>
      <div role="row" className={cls + " list-head-row"}>
        <span role="columnheader" className="c-check">
          <span className="sr-only">✓</span>
        </span>
        <span role="columnheader" className="c-name">{msg("col-nome")}</span>
        {props.query ? <span role="columnheader" className="c-folder">{msg("col-pasta")}</span> : null}
        <span role="columnheader" className="c-size">{msg("col-tamanho")}</span>
        <span role="columnheader" className="c-state">{msg("col-situacao")}</span>
        <span role="columnheader" className="c-date">{msg("col-data")}</span>
      </div>
      <div className="list-space" role="rowgroup" style={{ height: items * ROW_H }}>
        {out}
      </div>
      {props.more}
    </div>
  );
}

const FolderRow = memo(function FolderRow({
  folder: f,
  deleted,
  index: i,
  query,
  onOpen,
  onCheck,
}: {
  folder: FolderEntry;
  deleted: boolean;
  index: number;
  query: boolean;
  onOpen: (key: string) => void;
  onCheck: (f: FolderEntry) => void;
}) {
  useLanguage();
  const checked = checkedOf(f.selected, f.count);
  const Icon = deleted ? Trash2 : Folder;
  const name = folderLabel(f.name, deleted);
  return (
    <div role="row" className={"list-row folder-row" + (query ? " with-folder" : "")} style={{ transform: `translateY(${i * ROW_H}px)` }} data-index={i} onClick={() => onOpen(f.key)}>
      <span
        role="cell"
        className="c-check"
        onClick={(e) => {
          // The whole cell is the check box's target, not only the drawn box.
          e.stopPropagation();
          onCheck(f);
        }}
      >
        <span
          role="checkbox"
          tabIndex={0}
          aria-checked={checked}
          aria-label={msg("arquivos-marcar-pasta", { nome: name })}
          data-focus
          onKeyDown={(e) => onActivate(e, () => onCheck(f))}
        >
          <CheckMark checked={checked} />
        </span>
      </span>
      <span role="cell" className="c-name">
        <Icon size={16} strokeWidth={2} aria-hidden="true" className="row-icon folder" />
        <bdi>{name}</bdi>
      </span>
      {query ? <span role="cell" className="c-folder" /> : null}
      <span role="cell" className="c-size num">{formatSize(f.bytes)}</span>
      <span role="cell" className="c-state muted">{msg("arquivos-n", { n: f.count })}</span>
      <span role="cell" className="c-date" />
    </div>
  );
});

const FileRow = memo(function FileRow({ file: f, index: i, query, onToggle }: { file: FileEntry; index: number; query: boolean; onToggle: (f: FileEntry) => void }) {
  useLanguage();
  return (
    <div
      role="row"
      aria-selected={f.selected}
      className={"list-row" + (query ? " with-folder" : "") + (f.selected ? " selected" : "")}
      style={{ transform: `translateY(${i * ROW_H}px)` }}
      data-index={i}
      title={fileTooltip(f.folder, f.name)}
      onClick={() => onToggle(f)}
    >
      <span role="cell" className="c-check">
        <span role="checkbox" tabIndex={0} aria-checked={f.selected} aria-label={f.name} data-focus onKeyDown={(e) => onActivate(e, () => onToggle(f))}>
          <CheckMark checked={f.selected ? "true" : "false"} />
        </span>
      </span>
      <span role="cell" className="c-name">
        <span className="row-icon">
          <KindIcon kind={f.kind} />
        </span>
        <bdi>{f.name}</bdi>
      </span>
      {query ? (
        <span role="cell" className="c-folder muted">
          <bdi>{f.folder}</bdi>
        </span>
      ) : null}
      <span role="cell" className="c-size num">{formatSize(f.size)}</span>
      <span role="cell" className="c-state">
        <StatusBadge state={f.state} />
      </span>
      <span role="cell" className="c-date muted num">{fileTimeToDate(f.mtime)}</span>
    </div>
  );
});
