// Texts built from a health check, shared by the health and alert screens and the reports.
import type { HealthReport, SmartFinding, SmartReport, Verdict } from "../../backend/types";
import { formatHours, formatTemperature, msg } from "../../i18n";

export type Lamp = "red" | "amber" | "green";

export function lampOf(verdict: Verdict | string): Lamp {
  if (verdict === "failing") return "red";
  if (verdict === "slow") return "amber";
  return "green";
}

export function findingText(f: SmartFinding): string {
  return msg("smart-f-" + f.code, { n: f.n, nome: f.name });
}

/** The disk's own record in a few lines: its verdict, hours and temperature, then each finding. */
export function smartSummary(smart: SmartReport): string {
  if (smart.unavailable !== null) return msg("smart-indisponivel-" + smart.unavailable);
  const head = [msg("smart-chip-" + smart.verdict)];
  if (smart.power_on_hours !== null) head.push(`${msg("smart-horas")}: ${formatHours(smart.power_on_hours)}`);
  if (smart.temperature_c !== null) head.push(`${msg("smart-temp")}: ${formatTemperature(smart.temperature_c)}`);
  return [head.join(" · "), ...smart.findings.map((f) => "- " + findingText(f))].join("\n");
}

/** The verdict paragraph's second sentence. */
export function verdictText(h: HealthReport): string {
  if (h.lost) return msg("saude-sumiu");
  if (h.verdict === "failing" && h.probe !== "failing") return msg("saude-texto-smart-bad");
  return msg("saude-texto-" + h.verdict);
}

/**
 * How long a copy of the whole disk would take at the speed the probe measured, in seconds; null
 * when it cannot be told. Points that failed took their time in the disk's own retries, which the
 * speed of the reads that worked leaves out, and a copy meets more of them: no estimate then.
 */
export function copySeconds(h: Pick<HealthReport, "errors" | "lost" | "bytes_per_sec" | "size">): number | null {
  if (h.errors > 0 || h.lost) return null;
  if (h.bytes_per_sec === null || !(h.bytes_per_sec > 0) || !(h.size > 0)) return null;
  return h.size / h.bytes_per_sec;
}
