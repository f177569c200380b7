// Rules of the file browser that do not depend on the screen.
import type { AnalysisSummary, DiskEntry, FileEntry, FolderListing, VolumeSummary } from "../../backend/types";
import { joinLabel, msg } from "../../i18n";

/** Files per page of a listing; "show more" raises the limit by this much. */
export const PAGE = 600;
/** How long the search waits after the last key before it asks. */
export const SEARCH_DELAY_MS = 250;

export type Kind = "photo" | "video" | "document" | "other";
export const KINDS: readonly Kind[] = ["photo", "video", "document", "other"];

/** What the listing shows: a folder, a kind filter, a search text, and how many files at most. */
export interface View {
  key: string;
  kind: Kind | null;
  query: string;
  limit: number;
}

/** The same files in the same order, however many of them are shown. */
export const sameView = (a: View, b: View) => a.key === b.key && a.kind === b.kind && a.query === b.query;

/**
 * The listing the page holds, the view it was asked for, the reload it follows (a selection whose
 * effect on the files only the backend knows), and the recount (a selection applied to the files
 * here, whose counts are asked for) it follows.
 */
export interface Held {
  listing: FolderListing;
  view: View;
  reload: number;
  recount?: number;
}

/** What a selection did: every file below `folder` when one is given, and the files of `ids`, set to `on`. */
export interface Selection {
  folder: string | null;
  ids: readonly number[];
  on: boolean;
}

/**
 * The held files with a selection applied, where the listing alone tells which of them it reached:
 * all of them when the folder is the one shown or one above it (its trail); none when it is another
 * folder and the listing is a folder's own files, which all lie right in the folder shown; and
 * those of the ids. A search's files may lie below any folder: null, only the backend can tell.
 * Asking the whole listing again instead would send tens of thousands of entries the page holds
 * for each photo clicked.
 */
export function filesAfterSelection(held: Held, s: Selection): FileEntry[] | null {
  const l = held.listing;
  const all = s.folder !== null && (s.folder === l.key || l.trail.some((t) => t.key === s.folder));
  if (s.folder !== null && !all && held.view.query !== "") return null;
  const ids = new Set(s.ids);
  if (!all && ids.size === 0) return l.files;
  return l.files.map((f) => ((all || ids.has(f.id)) && f.selected !== s.on ? { ...f, selected: s.on } : f));
}

/**
 * The held listing with the counts and child folders of a reply asked for none of its files (after
 * a selection applied here); null when the reply is of another folder or another number of files,
 * and the listing is asked from the start again.
 */
export function withCounts(held: Held, reply: FolderListing): FolderListing | null {
  const l = held.listing;
  if (reply.key !== l.key || reply.total !== l.total) return null;
  return { ...l, trail: reply.trail, folders: held.view.query === "" ? reply.folders : l.folders, selected: reply.selected, count: reply.count };
}

/** One request of a listing: its files from the start-th on, at most limit of them. */
export interface Page {
  start: number;
  limit: number;
}

/**
 * What to ask for to show a view: "Show more" asks only for the files after those held; another
 * folder, kind or search, or a reload after a selection, asks from the first file.
 */
export function pageToAsk(held: Held | null, view: View, reload: number): Page {
  if (held !== null && held.reload === reload && sameView(held.view, view)) {
    const have = held.listing.files.length;
    if (view.limit > have) return { start: have, limit: view.limit - have };
  }
  return { start: 0, limit: view.limit };
}

/**
 * The listing once a reply came: a page from the first file as it comes; a later page after the
 * files held, when it continues them (the same view and reload, starting where they end, of a
 * listing of the same total). Anything else answers null: the listing is asked from the start
 * again, rather than showing a listing put together from two different ones.
 */
export function withPage(held: Held | null, view: View, reload: number, page: Page, reply: FolderListing): FolderListing | null {
  if (page.start === 0) return reply;
  if (held === null || held.reload !== reload || !sameView(held.view, view)) return null;
  const l = held.listing;
  if (reply.start !== page.start || l.files.length !== page.start || reply.key !== l.key || reply.total !== l.total) return null;
  // The child folders come with the first page only.
  return { ...reply, folders: l.folders, files: l.files.concat(reply.files) };
}

/** The volumes shown as roots: all of them, or after a deep search that found files only those with files. */
export function shownRoots(summary: AnalysisSummary | null): VolumeSummary[] {
  if (summary === null) return [];
  if (summary.carved === 0) return summary.volumes;
  return summary.volumes.filter((v) => v.files > 0);
}

/** A root's name: the carved files' folder, or the source, the partition when several, and the file system. */
export function rootName(volume: VolumeSummary, roots: VolumeSummary[], disk: DiskEntry | null): string {
  if (volume.fs === "carved") return msg("pasta-conteudo");
  const source = disk !== null ? disk.name : msg("origem-imagem");
  const several = roots.filter((r) => r.fs !== "carved").length > 1;
  return joinLabel([source, several ? msg("particao", { n: volume.number }) : "", volume.fs]);
}

export type Checked = "true" | "false" | "mixed";

export function checkedOf(selected: number, count: number): Checked {
  if (selected <= 0) return "false";
  return selected >= count ? "true" : "mixed";
}

/** A folder's check box selects all files below it unless they all are already. */
export function folderSelectTarget(selected: number, count: number): boolean {
  return selected < count;
}

/**
 * Whether a folder is the one the analysis put the deleted files in: a folder right below a
 * volume's root (depth 1) named as the analysis was told to name it. Its icon and label come from
 * that role, so they follow the language shown while its name in the catalogue and on disk stays.
 */
export function isDeletedFolder(depth: number, name: string, deletedName: string | null | undefined): boolean {
  return depth === 1 && deletedName != null && deletedName !== "" && name === deletedName;
}

/** The name a folder is shown by: the deleted-files folder by its role, any other by its own. */
export function folderLabel(name: string, deleted: boolean): string {
  return deleted ? msg("pasta-apagados") : name;
}

/** A file's tooltip: its folder, a slash and its name, or the name alone. */
export function fileTooltip(folder: string, name: string): string {
  return folder === "" ? name : folder + "/" + name;
}
