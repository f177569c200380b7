// The one road from the page to the backend: commands, events, pickers and window actions.
// Inside the program's window everything goes over its bridge; in a plain browser the
// demo backend answers, so the page can be developed and tested without the program.
import { bridge, type DialogOptions } from "./bridge";
import { demoBackend } from "./demo";
import type {
  AboutInfo,
  AnalysisSummary,
  Args,
  CopyResult,
  DiskEntry,
  EventName,
  EventPayloads,
  ExistingCopy,
  FolderListing,
  HealthReport,
  PageError,
  SaveResult,
  SelectionSummary,
  TargetEntry,
} from "./types";

export type Unlisten = () => void;

/** Turns any rejection into the page's error value. */
export function toError(reason: unknown): PageError {
  if (typeof reason === "object" && reason !== null && "code" in reason) {
    return reason as PageError;
  }
  return { code: "io", detail: String(reason) };
}

function callCommand<T = unknown>(cmd: string, args: Args = {}): Promise<T> {
  const b = bridge();
  if (b) return b.invoke(cmd, args) as Promise<T>;
  return demoBackend.call(cmd, args) as Promise<T>;
}

function onEvent<E extends EventName>(
  event: E,
  handler: (payload: EventPayloads[E]) => void,
): Promise<Unlisten> {
  const b = bridge();
  if (b) return b.listen(event, handler as (payload: unknown) => void);
  return Promise.resolve(demoBackend.on(event, handler as (payload: unknown) => void));
}

function hookedPick(): { hooked: boolean; value: string | null } {
  if (typeof window !== "undefined" && window.__qzPick !== undefined && window.__qzPick !== null) {
    const v = window.__qzPick;
    return { hooked: true, value: typeof v === "string" ? v : null };
  }
  return { hooked: false, value: null };
}

async function openDialog(options: DialogOptions, demoValue: string): Promise<string | null> {
  // In the window the picker is always the window's: the folder a save may go into is one the
  // window saw picked. Its automation answers `__qzPick` there, never the page.
  if (!bridge()) {
    const hook = hookedPick();
    return hook.hooked ? hook.value : demoValue;
  }
  try {
    const dialog = await import("./shell/dialog");
    const picked = await dialog.open(options);
    return typeof picked === "string" ? picked : null;
  } catch {
    return null;
  }
}

/** The extensions the image picker offers, in order. */
export const IMAGE_EXTENSIONS = ["img", "dd", "raw", "bin", "ima", "001"];

export const backendApi = {
  get inShell(): boolean {
    return typeof window !== "undefined" && typeof window.__DUNMARROW_BRIDGE__ === "object";
  },

  callCommand,
  toError,
  onEvent,

  disks: () => callCommand<DiskEntry[]>("disks"),
  targets: (source: string | null) => callCommand<TargetEntry[]>("targets", { source }),
  freeSpace: (path: string, source: string | null) =>
    callCommand<TargetEntry>("free_space", { path, source }),
  checkHealth: (path: string) => callCommand<HealthReport>("check_health", { path }),
  startCopy: (source: string, image: string, fragile: boolean) =>
    callCommand<CopyResult>("start_copy", { source, image, fragile }),
  existingCopy: (image: string, source: string | null = null) =>
    callCommand<ExistingCopy | null>("existing_copy", source === null ? { image } : { image, source }),
  stop: () => callCommand<null>("stop"),
  analyze: (image: string, deletedDir: string, orphansDir: string, carvedDir?: string | null) =>
    callCommand<AnalysisSummary>("analyze", {
      image,
      deletedDir,
      orphansDir,
      carvedDir: carvedDir ?? null,
    }),
  /** Without start, the listing's first files; with it, those from the start-th on (a later page). */
  folder: (key: string, kind: string | null, query: string, limit: number, start?: number) =>
    callCommand<FolderListing>("folder", start === undefined ? { key, kind, query, limit } : { key, kind, query, limit, start }),
  select: (folder: string | null, ids: number[], on: boolean) =>
    callCommand<SelectionSummary>("select", { folder, ids, on }),
  selection: () => callCommand<SelectionSummary>("selection"),
  /** A thumbnail for a tile `side` pixels wide on the screen (the backend's default without it). */
  preview: (id: number, side?: number) =>
    callCommand<string | null>("preview", side === undefined ? { id } : { id, side }),
  save: (dest: string, avoidDisk: string | null, partitionDir: string) =>
    callCommand<SaveResult>("save", { dest, avoidDisk, partitionDir }),
  writeReport: (dest: string, name: string, text: string) =>
    callCommand<string>("write_report", { dest, name, text }),
  openPath: (path: string) => callCommand<null>("open_path", { path }),
  showPath: (path: string) => callCommand<null>("show_path", { path }),
  about: () => callCommand<AboutInfo>("about"),

  onHealth: (handler: (p: EventPayloads["health"]) => void) => onEvent("health", handler),
  onCopy: (handler: (p: EventPayloads["copy"]) => void) => onEvent("copy", handler),
  onAnalyze: (handler: (p: EventPayloads["analyze"]) => void) => onEvent("analyze", handler),
  onSave: (handler: (p: EventPayloads["save"]) => void) => onEvent("save", handler),

  pickFolder: (title: string) =>
    openDialog({ directory: true, title }, demoBackend.samplePaths.folder),

  pickImage: (title: string, filterName: string) =>
    openDialog(
      {
        title,
        filters: [
          { name: filterName, extensions: IMAGE_EXTENSIONS },
          { name: "*", extensions: ["*"] },
        ],
      },
      demoBackend.samplePaths.image,
    ),

  /** "minimize", "maximize" (toggles), anything else closes the window. */
  async windowAction(action: string): Promise<void> {
    if (!bridge()) return;
    try {
      const w = await import("./shell/window");
      if (action === "minimize") await w.minimize();
      else if (action === "maximize") await w.toggleMaximize();
      else await w.close();
    } catch {
      // A window that cannot be moved or closed leaves the page as it is.
    }
  },
};

export type BackendApi = typeof backendApi;
