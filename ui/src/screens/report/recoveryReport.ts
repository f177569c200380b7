// The texts that leave the page at the end of a recovery: the save folder's name, the
// partition-folder pattern and the recovery report.
import type { SaveResult, SmartReport } from "../../backend/types";
import { currentLocale, dateStamp, formatHours, formatPercent, formatSize, formatTemperature, joinPath, msg, safeName } from "../../i18n";
import type { RecoveryState } from "../../state/recovery";
import { PRODUCT_NAME, PRODUCT_WEB } from "../../state/product";

/** Removes the direction marks and line-break hints that shape texts on screen but mean nothing in a file. */
export function stripIsolates(text: string): string {
  return text.replace(/[\u200b\u2066-\u2069]/g, "");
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

/** The newest name first, the same name twice in a row once, at most eight. */
export function pushRecent(recent: readonly string[], current: string): string[] {
  if (current === "" || recent[0] === current) return recent as string[];
  return [current, ...recent].slice(0, 8);
}

function finding(f: SmartReport["findings"][number]): string {
  return msg("smart-f-" + f.code, { n: f.n, nome: f.name });
}

/** The disk's own health record in a few lines. */
export function smartSummary(smart: SmartReport): string {
  if (smart.unavailable !== null) return msg("smart-indisponivel-" + smart.unavailable);
  const head = [msg("smart-chip-" + smart.verdict)];
  if (smart.power_on_hours !== null) head.push(`${msg("smart-horas")}: ${formatHours(smart.power_on_hours)}`);
  if (smart.temperature_c !== null) head.push(`${msg("smart-temp")}: ${formatTemperature(smart.temperature_c)}`);
  return [head.join(" · "), ...smart.findings.map((f) => "- " + finding(f))].join("\n");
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
  lines.push(`${msg("rel-arquivos-salvos")}: ${saved.copied + saved.skipped} (${formatSize(saved.copied_bytes)})`);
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
  if (saved.failed.length > 0) {
    lines.push("", msg("rel-falharam", { n: saved.errors }), ...saved.failed.map((f) => "  " + f));
  }
  lines.push("", `${PRODUCT_NAME} · ${PRODUCT_WEB}`);
  return stripIsolates(lines.join("\n"));
}

/** The last two components of a path joined by its own separator, or the one there is. */
export function lastTwo(path: string): string {
  const parts = path.split(/[\\/]+/).filter((p) => p !== "");
  // Shown in the path's own style: a Linux folder keeps its slashes.
  return parts.slice(-2).join(path.includes("/") ? "/" : "\\");
}
