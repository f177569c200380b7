// The texts that leave the page at the end of a recovery: the save folder's name, the
// partition-folder pattern and the recovery report.
import type { SaveResult } from "../../backend/types";
import { currentLocale, dateStamp, formatPercent, formatSize, joinPath, msg, safeName } from "../../i18n";
import type { RecoveryState } from "../../state/recovery";
import { reportFooter } from "../../state/product";
import { cutFolders } from "../analysis/logic";
import { smartSummary } from "../health/texts";

/**
 * Removes the direction marks and line-break hints that shape texts on screen but mean nothing
 * in a file. The report file shows any mark left as U+FFFD, and Arabic dates and percentages
 * come from Intl holding U+200E, U+200F and U+061C.
 */
export function stripIsolates(text: string): string {
  return text.replace(/[\u061c\u200b\u200e\u200f\u2066-\u2069]/g, "");
}

/** The folder name pattern for saves that span partitions; the backend puts each number at {n}. */
export function partitionPattern(): string {
  return stripIsolates(msg("particao", { n: "{n}" }));
}

/** The dated folder a save to a volume goes into. */
export function saveFolderName(state: RecoveryState, now: Date = new Date()): string {
  return safeName(state.disk !== null ? state.disk.name : msg("origem-imagem")) + " " + dateStamp(now);
}

/** An added folder takes the files itself; a volume gets the product's folder and a dated one. */
export function savePath(chosen: string | null, isFolder: boolean, state: RecoveryState, now: Date = new Date()): string | null {
  if (chosen === null) return null;
  if (isFolder) return chosen;
  return joinPath(chosen, msg("pasta-recuperados"), saveFolderName(state, now));
}

/** What a folder holds for the save of the current analysis, as `free_space` tells it. */
export type FolderHolds = "nothing" | "this-source" | "other";

/**
 * The folder the files really go into. The save of one source never goes into a folder that
 * holds another's: a folder that holds anything but this source's save takes " (2)", " (3)", …
 * as another disk's image does. A picked folder that is not empty gets the save in a dated
 * folder of its own inside it, named as for a volume; an empty one takes the files itself.
 */
export async function freeSavePath(
  path: string,
  isFolder: boolean,
  state: RecoveryState,
  holds: (path: string) => Promise<FolderHolds>,
  now: Date = new Date(),
): Promise<string> {
  const fits = (h: FolderHolds) => h === "nothing" || h === "this-source";
  if (isFolder && fits(await holds(path))) return path;
  const base = isFolder ? joinPath(path, saveFolderName(state, now)) : path;
  for (let n = 1; n < 1000; n++) {
    const candidate = n === 1 ? base : `${base} (${n})`;
    if (fits(await holds(candidate))) return candidate;
  }
  return `${base} (${now.getTime()})`;
}

/**
 * A saved file's name below the destination, written with the destination's own separator:
 * the backend joins the folders with "\\", while the folders on a Linux disk are joined by "/".
 * The names the save writes are made valid Windows names, which hold neither character.
 */
export function inDestStyle(relative: string, dest: string): string {
  return dest.includes("\\") ? relative : relative.replace(/\\/g, "/");
}

/** The newest name first, the same name twice in a row once, at most eight. */
export function pushRecent(recent: readonly string[], current: string): string[] {
  if (current === "" || recent[0] === current) return recent as string[];
  return [current, ...recent].slice(0, 8);
}

export function dateTime(d: Date): string {
  return new Intl.DateTimeFormat(currentLocale(), { dateStyle: "short", timeStyle: "short" }).format(d);
}

export function shortDate(d: Date): string {
  return new Intl.DateTimeFormat(currentLocale(), { dateStyle: "short" }).format(d);
}

/** The recovery report, a line per item; the backend writes it with the system's line ends. */
export function recoveryReport(state: RecoveryState, saved: SaveResult, now: Date = new Date()): string {
  const lines: string[] = [msg("rel-titulo"), "", `${msg("rel-data")}: ${dateTime(now)}`];
  const { disk, health, summary } = state;
  if (disk !== null) {
    lines.push(`${msg("rel-disco")}: ${disk.name} (${formatSize(disk.size)})`);
    lines.push(`${msg("saude-d-serie")}: ${disk.serial !== "" ? disk.serial : "—"}`);
    if (health !== null) {
      lines.push(`${msg("rel-saude")}: ${msg("saude-chip-" + health.verdict)} (${health.errors}/${health.tried})`);
      lines.push(`${msg("rel-smart")}: ${smartSummary(health.smart)}`);
    }
    lines.push(`${msg("rel-modo")}: ${msg("so-leitura")}${state.fragile ? " · " + msg("copia-modo-fragil") : ""}`);
    if (state.consentAt !== null) lines.push(`${msg("rel-consentimento")}: ${dateTime(state.consentAt)}`);
  }
  if (state.copy !== null) {
    const { finished, size } = state.copy.last;
    lines.push(`${msg("rel-copia")}: ${formatSize(finished)} / ${formatSize(size)} (${formatPercent(finished, size, 2)})`);
  }
  lines.push(`${msg("rel-imagem")}: ${state.image ?? ""}`);
  // Files found already there, from an earlier save into the same folder, were not saved now.
  lines.push(
    `${msg("rel-arquivos-salvos")}: ${saved.copied} (${formatSize(saved.copied_bytes)})` +
      (saved.skipped > 0 ? ` · ${msg("rel-ja-salvos", { n: saved.skipped })}` : ""),
  );
  if (summary !== null && summary.deep !== null) {
    lines.push(
      `${msg("rel-profunda")}: ${msg("rel-profunda-valor", {
        n: summary.carved,
        pct: formatPercent(summary.deep.scanned, summary.image_size, 1),
      })}`,
    );
  }
  lines.push(`${msg("rel-destino")}: ${saved.dest}`);
  lines.push(`${msg("rel-verificacao")}: ${msg(summary?.has_map ? "rel-verificacao-mapa" : "rel-verificacao-sem-mapa")}`);
  const shown = (name: string) => "  " + inDestStyle(name, saved.dest);
  if (saved.failed.length > 0) {
    lines.push("", msg("rel-falharam", { n: saved.errors }), ...(saved.reasons ?? []).map((why) => "  " + why), ...saved.failed.map(shown));
  }
  // Saved under their own names, damaged and partial files look like the others in the
  // folder: the report is where the user learns which they are.
  const faulty = saved.faulty_files ?? [];
  if (saved.faulty > 0) {
    lines.push("", msg("rel-salvos-com-falhas", { n: saved.faulty }));
    lines.push(...faulty.map((f) => `${shown(f.name)} (${msg("estado-" + f.state)})`));
    if (saved.faulty > faulty.length) lines.push("  " + msg("rel-e-mais", { n: saved.faulty - faulty.length }));
  }
  // Their files may be missing from the saved ones without any error to tell: the report says
  // where to look.
  const cut = summary !== null ? cutFolders(summary) : [];
  if (cut.length > 0) lines.push("", msg("rel-pastas-incompletas"), ...cut.map((f) => "  " + f));
  lines.push(...reportFooter());
  return stripIsolates(lines.join("\n"));
}

/** The last two components of a path joined by its own separator, or the one there is. */
export function lastTwo(path: string): string {
  const parts = path.split(/[\\/]+/).filter((p) => p !== "");
  // Shown in the path's own style: a Linux folder keeps its slashes.
  return parts.slice(-2).join(path.includes("/") ? "/" : "\\");
}
