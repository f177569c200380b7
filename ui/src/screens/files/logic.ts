// Rules of the file browser that do not depend on the screen.
import type { AnalysisSummary, DiskEntry, VolumeSummary } from "../../backend/types";
import { joinLabel, msg } from "../../i18n";

/** Files per page of a listing; "show more" raises the limit by this much. */
export const PAGE = 600;
/** How long the search waits after the last key before it asks. */
export const SEARCH_DELAY_MS = 250;

export type Kind = "photo" | "video" | "document" | "other";
export const KINDS: readonly Kind[] = ["photo", "video", "document", "other"];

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

/** A file's tooltip: its folder, a backslash and its name, or the name alone. */
export function fileTooltip(folder: string, name: string): string {
  return folder === "" ? name : folder + "\\" + name;
}
