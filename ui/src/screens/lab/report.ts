// The diagnosis report a lab reads: plain text, one item a line, the same in every editor.
import type { DiskEntry, HealthReport } from "../../backend/types";
import { currentLocale, formatRate, formatSize, msg } from "../../i18n";
import { reportFooter } from "../../state/product";
import { stripIsolates } from "../report/recoveryReport";
import { smartSummary } from "../health/texts";

export function diagnosisReport(disk: DiskEntry, health: HealthReport, now: Date = new Date()): string {
  const date = new Intl.DateTimeFormat(currentLocale(), { dateStyle: "short", timeStyle: "short" }).format(now);
  const rate = health.bytes_per_sec !== null && health.bytes_per_sec > 0 ? formatRate(health.bytes_per_sec) : "—";
  const lines = [
    msg("rel-saude-titulo"),
    "",
    `${msg("rel-data")}: ${date}`,
    `${msg("rel-disco")}: ${disk.name} (${formatSize(disk.size)})`,
    `${msg("saude-d-serie")}: ${disk.serial !== "" ? disk.serial : "—"}`,
    `${msg("saude-d-caminho")}: ${disk.path}`,
    `${msg("rel-saude")}: ${msg("saude-chip-" + health.verdict)}`,
    // Counts are plain digits: a lab compares them with its own tools' output.
    `${msg("saude-met-erros")}: ${health.errors} / ${health.tried}`,
    `${msg("saude-met-lentas")}: ${health.slow} (${msg("saude-d-mais-lenta")}: ${health.slowest_ms} ms)`,
    `${msg("saude-met-leitura")}: ${rate}`,
    "",
    `${msg("rel-smart")}: ${smartSummary(health.smart)}`,
  ];
  if (health.smart.attributes.length > 0) {
    lines.push("");
    for (const a of health.smart.attributes) {
      const threshold = a.threshold === null ? "-" : String(a.threshold);
      lines.push(`  ${String(a.id).padStart(3)} ${a.name.padEnd(26)} ${a.current} ${a.worst} ${threshold} ${a.raw}`);
    }
  }
  lines.push(...reportFooter());
  // The direction marks that keep sizes whole on screen are noise in a text file.
  return stripIsolates(lines.join("\n"));
}
