import { Check, RefreshCw, ShieldCheck, TriangleAlert, X, Info } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { backendApi, toError } from "../../backend/api";
import type { HealthProgress, HealthReport, PageError } from "../../backend/types";
import { BackButton, OutlineButton, PrimaryButton, QuietButton } from "../../chrome/Buttons";
import { ErrorBox } from "../../chrome/ErrorBox";
import { Screen } from "../../chrome/Screen";
import { FooterNote, NoteBox } from "../../components/NoteBox";
import { formatCount, formatDuration, formatRate, formatSize, msg } from "../../i18n";
import type { ScreenProps } from "../types";
import { SmartCard } from "./SmartCard";
import { copySeconds, lampOf, verdictText, type Lamp } from "./texts";
import "./health.css";

const CHIP: Record<string, string> = { failing: "danger", slow: "warn" };

/** Red at the top, amber, green at the bottom; only the lit one has colour and a mark. */
export function TrafficLight({ lamp }: { lamp: Lamp }) {
  const lamps: Lamp[] = ["red", "amber", "green"];
  return (
    <div className="semaforo" role="img" aria-label={msg("saude-semaforo-" + lamp)}>
      {lamps.map((l) => (
        <span key={l} className={"lamp lamp-" + l + (l === lamp ? " lit" : "")}>
          {l !== lamp ? null : l === "red" ? (
            <X size={22} strokeWidth={3} aria-hidden="true" />
          ) : l === "amber" ? (
            <TriangleAlert size={20} strokeWidth={2.5} aria-hidden="true" />
          ) : (
            <Check size={22} strokeWidth={3} aria-hidden="true" />
          )}
        </span>
      ))}
    </div>
  );
}

function Metric({ label, value, hint, bad }: { label: string; value: string; hint: string; bad?: boolean }) {
  return (
    <div className={"metric" + (bad === undefined ? "" : bad ? " bad" : " good")}>
      <span className="metric-label">{label}</span>
      <span className="metric-value num">{value}</span>
      <span className="metric-hint">{hint}</span>
    </div>
  );
}

export function HealthResult({ report, disk, tech }: { report: HealthReport; disk: ScreenProps["state"]["disk"]; tech: boolean }) {
  const rate = report.bytes_per_sec !== null && report.bytes_per_sec > 0 ? report.bytes_per_sec : 0;
  const lamp = lampOf(report.verdict);
  const copyTime = copySeconds(report);
  return (
    <>
      <div className="card verdict-card">
        <TrafficLight lamp={lamp} />
        <div className="verdict">
          <span className={"chip chip-" + (CHIP[report.verdict] ?? "ok")}>{msg("saude-chip-" + report.verdict)}</span>
          <h2 className="verdict-title">{msg(report.lost ? "saude-sumiu-titulo" : "saude-titulo-" + report.verdict)}</h2>
          <p className="verdict-text">
            {msg("saude-disco", { disco: disk?.name ?? "", tamanho: formatSize(disk?.size ?? report.size) })}{" "}
            {verdictText(report)}
          </p>
        </div>
      </div>
      <div className="metrics">
        <Metric
          label={msg("saude-met-erros")}
          value={formatCount(report.errors)}
          hint={msg("saude-met-erros-h", { n: report.tried })}
          bad={report.errors > 0}
        />
        <Metric label={msg("saude-met-lentas")} value={formatCount(report.slow)} hint={msg("saude-met-lentas-h")} bad={report.slow > 0} />
        <Metric label={msg("saude-met-leitura")} value={rate > 0 ? formatRate(rate) : "—"} hint={msg("saude-met-leitura-h")} />
        <Metric
          label={msg("saude-met-tempo")}
          value={copyTime === null ? "—" : copyTime < 60 ? "< " + formatDuration(60) : "≈ " + formatDuration(copyTime)}
          hint={msg(copyTime === null && (report.errors > 0 || report.lost) ? "saude-met-tempo-incerto" : "saude-met-tempo-h")}
        />
      </div>
      <SmartCard smart={report.smart} tech={tech} />
      {tech ? (
        <details className="card tech-details" open>
          <summary>{msg("saude-detalhes")}</summary>
          <dl>
            <dt>{msg("saude-d-caminho")}</dt>
            <dd className="mono ltr">{disk?.path ?? ""}</dd>
            <dt>{msg("saude-d-serie")}</dt>
            <dd className="mono ltr">{disk?.serial ? disk.serial : "—"}</dd>
            <dt>{msg("saude-d-amostras")}</dt>
            <dd className="num">{formatCount(report.tried)} × 1 MiB</dd>
            <dt>{msg("saude-d-mais-lenta")}</dt>
            <dd className="num">{formatCount(report.slowest_ms)} ms</dd>
          </dl>
        </details>
      ) : null}
      {report.verdict !== "failing" ? (
        <NoteBox icon={Info}>{msg("saude-nota-copia")}</NoteBox>
      ) : null}
    </>
  );
}

export function HealthScreen({ state, merge, go, tech, about }: ScreenProps) {
  const disk = state.disk;
  const record = state.startedAt;
  const [progress, setProgress] = useState<HealthProgress>({ done: 0, total: 64 });
  const [error, setError] = useState<PageError | null>(null);
  const live = useRef(true);

  const run = () => {
    if (disk === null) return;
    setError(null);
    setProgress({ done: 0, total: 64 });
    merge({ health: null }, record);
    backendApi.checkHealth(disk.path).then(
      (health) => {
        // A stopped check is no verdict: it read only part of the disk. Choosing the disk
        // again runs a whole check. A reply for a record the user has left is dropped.
        if (health.cancelled) return;
        merge({ health, fragile: health.verdict !== "healthy" }, record);
      },
      (e) => live.current && setError(toError(e)),
    );
  };

  useEffect(() => {
    live.current = true;
    const sub = backendApi.onHealth((p) => live.current && setProgress(p));
    if (state.health === null) run();
    return () => {
      live.current = false;
      void sub.then((off) => off());
    };
    // The check runs once per showing; "try again" runs it again.
  }, []);

  const report = state.health;
  const name = disk?.name ?? "";

  if (error !== null) {
    return (
      <Screen
        step={1}
        title={msg("saude-erro-titulo")}
        back={<BackButton onClick={() => go("disk")} />}
        actions={
          <OutlineButton onClick={run}>
            <RefreshCw size={16} strokeWidth={2} aria-hidden="true" />
            {msg("tentar-de-novo")}
          </OutlineButton>
        }
      >
        <ErrorBox error={error} tech={tech} about={about} />
      </Screen>
    );
  }

  if (report === null) {
    const pct = (100 * progress.done) / Math.max(1, progress.total);
    return (
      <Screen
        step={1}
        title={msg("saude-testando", { disco: name })}
        lead={msg("saude-testando-lead")}
        back={
          <QuietButton
            onClick={() => {
              void backendApi.stop().catch(() => undefined);
              go("disk");
            }}
          >
            <X size={16} strokeWidth={2} aria-hidden="true" />
            {msg("cancelar")}
          </QuietButton>
        }
        actions={
          <FooterNote icon={ShieldCheck} ok>
            {msg("saude-so-leitura")}
          </FooterNote>
        }
      >
        <div className="card health-progress">
          <div
            className="progress progress-big"
            role="progressbar"
            aria-label={msg("saude-testando", { disco: name })}
            aria-valuemin={0}
            aria-valuemax={100}
            aria-valuenow={Math.floor(Math.min(100, pct))}
          >
            <div className="progress-fill" style={{ width: `${Math.min(100, pct)}%` }} />
          </div>
          <p className="muted num">{msg("saude-pontos", { feitos: progress.done, total: progress.total })}</p>
        </div>
      </Screen>
    );
  }

  return (
    <Screen
      step={1}
      title={msg("saude-resultado")}
      back={<BackButton onClick={() => go("disk")} />}
      actions={
        report.lost ? (
          <OutlineButton onClick={run}>
            <RefreshCw size={16} strokeWidth={2} aria-hidden="true" />
            {msg("tentar-de-novo")}
          </OutlineButton>
        ) : report.verdict === "failing" ? (
          <PrimaryButton onClick={() => go("alert")}>{msg("saude-o-que-fazer")}</PrimaryButton>
        ) : (
          <PrimaryButton onClick={() => go("dest")}>{msg("saude-continuar")}</PrimaryButton>
        )
      }
    >
      <HealthResult report={report} disk={disk} tech={tech} />
    </Screen>
  );
}
