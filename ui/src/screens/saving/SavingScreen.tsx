import { CircleCheck, FolderOpen, HardDrive, Pause, Play, Save } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { backendApi, toError } from "../../backend/api";
import type { PageError, SaveProgress } from "../../backend/types";
import { BackButton, OutlineButton, PrimaryButton } from "../../chrome/Buttons";
import { ErrorBox } from "../../chrome/ErrorBox";
import { Screen } from "../../chrome/Screen";
import { formatCount, formatSize, msg } from "../../i18n";
import { sameRecord, type RecoveryState } from "../../state/recovery";
import { DangerBox } from "../notes";
import "../notes.css";
import { inDestStyle, partitionPattern, pushRecent, recoveryReport } from "../report/recoveryReport";
import type { ScreenProps } from "../types";
import "./saving.css";

type RunState = "running" | "paused" | "full" | "error";

/** The newest save the page started; replies of earlier ones are dropped. */
let latestSave = 0;

export function SavingScreen({ state, merge, go, tech }: ScreenProps) {
  const [progress, setProgress] = useState<SaveProgress | null>(null);
  const [recent, setRecent] = useState<string[]>([]);
  const [run, setRun] = useState<RunState>("running");
  const [error, setError] = useState<PageError | null>(null);
  const live = useRef(true);
  const stateRef = useRef<RecoveryState>(state);
  stateRef.current = state;

  const start = () => {
    const record = stateRef.current;
    const dest = record.saveDest;
    if (dest === null) return;
    const id = ++latestSave;
    const when = sameRecord(record);
    setRun("running");
    setError(null);
    backendApi.save(dest, record.disk?.path ?? null, partitionPattern()).then(
      (saved) => {
        if (id !== latestSave) return;
        if (saved.cancelled) {
          if (live.current) setRun("paused");
        } else if (saved.disk_full) {
          merge({ saved }, when);
          if (live.current) setRun("full");
        } else {
          const text = recoveryReport({ ...stateRef.current, saved }, saved);
          const done = (reportPath: string | null) => {
            merge({ saved, reportPath }, when);
            go("report");
          };
          backendApi.writeReport(dest, msg("rel-arquivo"), text).then(
            (p) => done(typeof p === "string" ? p : null),
            () => done(null),
          );
        }
      },
      (e) => {
        if (id !== latestSave || !live.current) return;
        setError(toError(e));
        setRun("error");
      },
    );
  };

  useEffect(() => {
    live.current = true;
    const sub = backendApi.onSave((p) => {
      if (!live.current) return;
      setProgress(p);
      setRecent((r) => pushRecent(r, p.current));
    });
    start();
    return () => {
      live.current = false;
      void sub.then((off) => off());
    };
  }, []);

  const p = progress;
  const filesPct = p && p.files_total > 0 ? (100 * p.files_done) / p.files_total : 0;
  const bytesPct = p && p.bytes_total > 0 ? (100 * p.bytes_done) / p.bytes_total : 0;
  const title = run === "paused" ? msg("salvando-pausado") : run === "full" ? msg("salvando-cheio-titulo") : msg("salvando-titulo");

  return (
    <Screen
      step={5}
      title={title}
      lead={msg("salvando-lead")}
      back={run !== "running" ? <BackButton onClick={() => go("saveDest")} /> : null}
      actions={
        <>
          <p className="footer-note">{msg("salvando-nota")}</p>
          {run === "running" ? (
            <OutlineButton onClick={() => void backendApi.stop().catch(() => undefined)}>
              <Pause size={16} strokeWidth={2} aria-hidden="true" />
              {msg("pausar")}
            </OutlineButton>
          ) : (
            <PrimaryButton icon={Play} onClick={start}>
              {msg("continuar")}
            </PrimaryButton>
          )}
        </>
      }
    >
      <div className="panel sv-card">
        <div className="sv-row">
          <span className="sv-icon">
            <Save size={18} strokeWidth={2} aria-hidden="true" />
          </span>
          <div className="sv-main">
            <div className="sv-line">
              <h2 className="sv-head">{msg("salvando-arquivos")}</h2>
              <span className="num sv-figure">
                {p !== null ? msg("salvando-de", { feitos: p.files_done, total: p.files_total }) : msg("eta-calculando")}
              </span>
            </div>
            <Bar pct={filesPct} label={msg("salvando-arquivos")} />
          </div>
        </div>
        <div className="sv-row">
          <span className="sv-icon">
            <HardDrive size={18} strokeWidth={2} aria-hidden="true" />
          </span>
          <div className="sv-main">
            <div className="sv-line">
              <h2 className="sv-head">{msg("salvando-dados")}</h2>
              {/* Nothing to show until the totals are known: "0 of 0" would read as an empty save. */}
              {p !== null ? (
                <span className="num sv-figure">
                  {formatSize(p.bytes_done)} / {formatSize(p.bytes_total)}
                </span>
              ) : null}
            </div>
            <Bar pct={bytesPct} label={msg("salvando-dados")} />
          </div>
        </div>
        <ul className={"sv-recent" + (recent.length > 4 ? " long" : "")}>
          {recent.map((name, i) => (
            <li key={recent.length - i + ":" + name}>
              <CircleCheck size={14} strokeWidth={2} aria-hidden="true" />
              <span className="mono ltr">{inDestStyle(name, state.saveDest ?? "")}</span>
            </li>
          ))}
        </ul>
      </div>
      <div className="path-box">
        <FolderOpen size={18} strokeWidth={2} aria-hidden="true" className="path-icon" />
        <div className="path-text">
          <span className="path-label">{msg("salvar-destino")}</span>
          <span className="mono ltr path-value">{state.saveDest}</span>
        </div>
      </div>
      {run === "full" ? <DangerBox>{msg("salvando-cheio")}</DangerBox> : null}
      {run === "error" ? <ErrorBox error={error} tech={tech} refused="folder" /> : null}
      {tech && p ? (
        <p className="tech-line mono ltr">
          {formatCount(p.files_done)}/{formatCount(p.files_total)} · {inDestStyle(p.current, state.saveDest ?? "")}
        </p>
      ) : null}
    </Screen>
  );
}

function Bar({ pct, label }: { pct: number; label: string }) {
  return (
    <div className="progress" role="progressbar" aria-label={label} aria-valuemin={0} aria-valuemax={100} aria-valuenow={Math.floor(pct)}>
      <div className="progress-fill" style={{ width: `${pct}%` }} />
    </div>
  );
}
