// What the analysis screen derives from the progress events and the summary.
import type { AnalysisSummary, AnalyzeProgress, CopyResult } from "../../backend/types";
import { formatCount, formatPercent, msg } from "../../i18n";

/** The analysis tasks in the order the screen lists them. */
export const TASK_STAGES = ["partitions", "files", "check", "carve"] as const;

export const FIRST_PROGRESS: AnalyzeProgress = { stage: "partitions", done: 0, total: 1, found: 0 };

/** Three tasks, and the deep search as a fourth when one runs or ran. */
export function listedTasks(deep: boolean, summary: AnalysisSummary | null): number {
  return deep || (summary !== null && summary.deep !== null) ? 4 : 3;
}

export function currentTaskIndex(progress: AnalyzeProgress, summary: AnalysisSummary | null, listed: number): number {
  if (summary !== null) return listed;
  return (TASK_STAGES as readonly string[]).indexOf(progress.stage);
}

function share(p: AnalyzeProgress): number {
  return p.total > 0 ? Math.min(1, Math.max(0, p.done / p.total)) : 0;
}

/** How full the bar is, from 0 to 1; the stages around a deep search take its first 2 %. */
export function barFraction(progress: AnalyzeProgress, summary: AnalysisSummary | null, deep: boolean): number {
  if (summary !== null) return 1;
  if (progress.stage === "carve") return share(progress);
  const listed = listedTasks(deep, summary);
  const index = (TASK_STAGES as readonly string[]).indexOf(progress.stage);
  const f = (Math.max(0, index) + share(progress)) / listed;
  return deep ? f * 0.02 : f;
}

/** The value shown at the end of task i. */
export function taskValue(i: number, progress: AnalyzeProgress, summary: AnalysisSummary | null): string {
  if (summary !== null) {
    switch (i) {
      case 0: {
        // A partition found but not read is still part of the structure found.
        const names = [...summary.volumes.filter((v) => v.fs !== "carved").map((v) => v.fs), ...summary.unsupported.map((u) => fsName(u[1]))];
        if (names.length === 0) return msg("analise-particoes-nenhuma");
        return msg("analise-particoes", { n: names.length, fs: [...new Set(names)].join(", ") });
      }
      case 1:
        return msg("analise-pastas", { n: summary.folders });
      case 2:
        return summary.has_map ? msg("analise-conferidos", { n: summary.files }) : msg("analise-sem-mapa");
      default:
        return summary.deep === null
          ? ""
          : msg("analise-profunda-progresso", {
              pct: formatPercent(summary.deep.scanned, summary.image_size, 1),
              n: summary.deep.found,
            });
    }
  }
  if (TASK_STAGES[i] !== progress.stage) return "";
  if (progress.stage === "carve") {
    return msg("analise-profunda-progresso", { pct: formatPercent(progress.done, progress.total, 1), n: progress.found });
  }
  return progress.total > 1 ? `${formatCount(progress.done)} / ${formatCount(progress.total)}` : "";
}

/** Files and folders of every volume known to be cut short: their data or their listing stops early. */
export function incompleteCount(summary: AnalysisSummary): number {
  return summary.volumes.reduce((sum, v) => sum + (v.incomplete ?? 0), 0);
}

/** The folders of every volume that could not be read whole, each with its volume's name: files may be missing from them. */
export function cutFolders(summary: AnalysisSummary): string[] {
  return summary.volumes.flatMap((v) => (v.incomplete_folders ?? []).map((f) => `${v.fs} #${v.number}${f !== "" ? ": " + f : ""}`));
}

/** The technical line: one part per volume. Its words are the same in every language. */
export function techLine(summary: AnalysisSummary): string {
  return summary.volumes
    .map((v) => {
      let s = `#${v.number} ${v.fs} ${formatCount(v.files)} files`;
      if (v.damaged_records > 0) s += `, ${v.damaged_records} damaged records`;
      if (v.fallbacks.length > 0) s += `, ${v.fallbacks.join("+")}`;
      if ((v.incomplete ?? 0) > 0) s += `, ${v.incomplete} incomplete`;
      return s;
    })
    .join(" | ");
}

// The formats this program reads: one of them among the partitions not read could not be opened.
const OWN_FORMATS = new Set(["NTFS", "exFAT", "FAT32", "FAT12/16"]);

/** A partition's format as shown: the backend says "unknown" where no signature tells it. */
export function fsName(name: string): string {
  return name === "unknown" ? msg("fs-desconhecido") : name;
}

export interface UnreadPartitions {
  /** Partitions in a format this program does not read (a Linux or Mac disk): their files are probably intact. */
  foreign: number;
  foreignNames: string;
  /** Partitions of a format it reads whose structure could not be opened. */
  damaged: number;
  damagedNames: string;
}

export function unreadPartitions(summary: AnalysisSummary): UnreadPartitions {
  const foreign = summary.unsupported.filter((u) => !OWN_FORMATS.has(u[1]));
  const damaged = summary.unsupported.filter((u) => OWN_FORMATS.has(u[1]));
  const names = (list: typeof foreign) => [...new Set(list.map((u) => fsName(u[1])))].join(", ");
  return { foreign: foreign.length, foreignNames: names(foreign), damaged: damaged.length, damagedNames: names(damaged) };
}

/** Whether a copy read every byte of the disk: only then is the original no longer needed. */
export function copiedWhole(copy: CopyResult): boolean {
  const l = copy.last;
  return copy.outcome === "completed" && l.size > 0 && l.finished >= l.size && l.non_tried + l.non_trimmed + l.non_scraped + l.bad === 0;
}
