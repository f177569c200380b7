import { Activity, Info, OctagonAlert, TriangleAlert } from "lucide-react";
import type { SmartReport } from "../../backend/types";
import { NoteBox } from "../../components/NoteBox";
import { formatHours, formatTemperature, msg } from "../../i18n";
import { findingText } from "./texts";

const SMART_TONE: Record<string, string> = { bad: "danger", attention: "warn" };

/** The disk's own health record: its verdict, hours, temperature and findings. */
export function SmartCard({ smart, tech }: { smart: SmartReport; tech: boolean }) {
  if (smart.unavailable !== null) {
    return (
      <NoteBox icon={Info} tone="neutral" className="smart-none">
        <b>{msg("smart-titulo")}</b>
        <br />
        {msg("smart-indisponivel-" + smart.unavailable)}
      </NoteBox>
    );
  }
  const facts: string[] = [];
  if (smart.power_on_hours !== null) facts.push(`${msg("smart-horas")}: ${formatHours(smart.power_on_hours)}`);
  if (smart.temperature_c !== null) facts.push(`${msg("smart-temp")}: ${formatTemperature(smart.temperature_c)}`);
  return (
    <section className="card smart-card" aria-labelledby="smart-title">
      <header className="smart-head">
        <h2 id="smart-title" className="card-title">
          <Activity size={16} strokeWidth={2} aria-hidden="true" className="brand-icon" />
          {msg("smart-titulo")}
        </h2>
        <span className={"chip chip-" + (SMART_TONE[smart.verdict] ?? "ok")}>{msg("smart-chip-" + smart.verdict)}</span>
      </header>
      {facts.length > 0 ? (
        <p className="smart-facts num">
          {facts.map((f, i) => (
            <span key={i}>{f}</span>
          ))}
        </p>
      ) : null}
      {smart.findings.length === 0 ? (
        <p className="smart-ok muted">{msg("smart-ok")}</p>
      ) : (
        <ul className="findings">
          {smart.findings.map((f, i) => (
            <li key={i} className={f.severity === "bad" ? "bad" : "attention"}>
              {f.severity === "bad" ? (
                <OctagonAlert size={16} strokeWidth={2} aria-hidden="true" />
              ) : (
                <TriangleAlert size={16} strokeWidth={2} aria-hidden="true" />
              )}
              <span>{findingText(f)}</span>
            </li>
          ))}
        </ul>
      )}
      {tech && smart.attributes.length > 0 ? (
        <div className="smart-table-wrap">
          <table className="smart-table mono">
            <thead>
              <tr>
                <th>ID</th>
                <th>{msg("smart-col-item")}</th>
                <th>{msg("smart-col-valor")}</th>
                <th>{msg("smart-col-pior")}</th>
                <th>{msg("smart-col-limite")}</th>
                <th>{msg("smart-col-bruto")}</th>
              </tr>
            </thead>
            <tbody>
              {smart.attributes.map((a) => (
                <tr key={a.id}>
                  <td>{a.id}</td>
                  <td>{a.name}</td>
                  <td>{a.current}</td>
                  <td>{a.worst}</td>
                  <td>{a.threshold === null ? "—" : a.threshold}</td>
                  <td>{a.raw}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      ) : null}
    </section>
  );
}
