import { Check, CircleCheck, Clock, FileText, FolderOpen, HardDrive, Lock, RefreshCw, TriangleAlert } from "lucide-react";
import { useMemo, type ReactNode } from "react";
import type { SaveResult } from "../../backend/types";
import { PrimaryButton, QuietButton } from "../../chrome/Buttons";
import { Screen } from "../../chrome/Screen";
import { OpenFailure, useOpener } from "../../components/OpenFailure";
import { PATH_MARK, PathText, withPath } from "../../components/PathText";
import { formatCount, formatDuration, formatPercent, formatSize, msg } from "../../i18n";
import { DangerBox, Note } from "../notes";
import "../notes.css";
import type { ScreenProps } from "../types";
import { dateTime, inDestStyle, lastTwo, shortDate } from "./recoveryReport";
import "./report.css";

/** The last component of a path, whichever separator it uses. */
function fileName(path: string): string {
  return path.split(/[\\/]/).filter((p) => p !== "").pop() ?? path;
}

/** How many of the files saved with faults the screen names; the report file lists the rest. */
export const FAULTY_SHOWN = 5;

export function ReportScreen({ state, restart, tech }: ScreenProps) {
  const now = useMemo(() => new Date(), []);
  const opener = useOpener();
  const saved = state.saved;
  const dest = saved?.dest ?? state.saveDest ?? "";
  // Every file is in the folder, but those found already there from an earlier save were not saved now.
  const n = (saved?.copied ?? 0) + (saved?.skipped ?? 0);
  const already = saved?.skipped ?? 0;
  const { disk, health, copy, summary } = state;
  const failing = health?.verdict === "failing";
  // The files saved damaged or partial and those not written: the very files the report
  // file lists. Without a copy map no file was checked, and "0" would promise sound files.
  const checked = summary?.has_map === true;
  const faults = (saved?.faulty ?? 0) + (saved?.errors ?? 0);
  const faultsHint = !checked
    ? msg("rel-verificacao-sem-mapa")
    : faults > 0 && state.reportPath !== null
      ? msg("rel-com-falhas-onde", { nome: fileName(state.reportPath) })
      : msg("rel-com-falhas-h");

  return (
    <Screen
      step={6}
      title={<span className="sr-only">{msg("rel-pronto")}</span>}
      back={
        <QuietButton onClick={restart}>
          <RefreshCw size={16} strokeWidth={2} aria-hidden="true" />
          {msg("rel-outro-disco")}
        </QuietButton>
      }
      actions={
        <PrimaryButton icon={FolderOpen} onClick={() => opener.open(dest)}>
          {msg("rel-abrir-pasta")}
        </PrimaryButton>
      }
    >
      <div className="rp-hero">
        <span className="rp-hero-mark" aria-hidden="true">
          <Check size={28} strokeWidth={2.5} />
        </span>
        <div className="rp-hero-text">
          <p className="rp-hero-title" aria-hidden="true">
            {msg("rel-pronto")}
          </p>
          <p className="rp-hero-where">{withPath(msg("rel-onde", { n, pasta: PATH_MARK }), dest)}</p>
        </div>
      </div>
      <div className="rp-metrics">
        <Metric
          icon={<CircleCheck size={16} strokeWidth={2} className="ok" />}
          label={msg("rel-salvos")}
          value={formatCount(saved?.copied ?? 0)}
          hint={already > 0 ? msg("rel-ja-salvos", { n: already }) : formatSize(saved?.copied_bytes ?? 0)}
        />
        <Metric
          icon={<TriangleAlert size={16} strokeWidth={2} className="warn" />}
          label={msg("rel-com-falhas")}
          value={checked ? formatCount(faults) : "—"}
          hint={faultsHint}
        />
        <Metric
          icon={<HardDrive size={16} strokeWidth={2} />}
          label={msg("rel-disco-lido")}
          value={copy !== null ? formatPercent(copy.last.finished, copy.last.size, 2) : "—"}
          hint={
            copy !== null
              ? msg("rel-ilegiveis", { tamanho: formatSize(copy.last.bad + copy.last.non_trimmed + copy.last.non_scraped) })
              : msg("rel-de-imagem")
          }
        />
        <Metric
          icon={<Clock size={16} strokeWidth={2} />}
          label={msg("rel-duracao")}
          value={formatDuration((now.getTime() - state.startedAt.getTime()) / 1000)}
          hint={shortDate(now)}
        />
      </div>
      <section className="panel rp-card" aria-labelledby="rp-title">
        <h2 id="rp-title" className="rp-card-title">
          <FileText size={18} strokeWidth={2} aria-hidden="true" />
          {msg("rel-titulo")}
        </h2>
        <div className="rp-cols">
          <dl className="rp-list">
            {disk !== null ? (
              <Item label={msg("rel-disco")}>
                <bdi>
                  {disk.name} {formatSize(disk.size)}
                </bdi>
              </Item>
            ) : (
              <Item label={msg("rel-imagem")}>
                <span className="mono ltr rp-image" title={state.image ?? undefined}>
                  {state.image !== null ? fileName(state.image) : "—"}
                </span>
              </Item>
            )}
            <Item label={msg("saude-d-serie")}>
              <span className="mono ltr">{disk !== null && disk.serial !== "" ? disk.serial : "—"}</span>
            </Item>
            <Item label={msg("rel-saude")}>
              {health !== null ? <span className={failing ? "danger-text" : undefined}>{msg("saude-chip-" + health.verdict)}</span> : "—"}
            </Item>
            <Item label={msg("rel-modo")}>
              {msg("so-leitura")}
              {state.fragile ? " · " + msg("copia-modo-fragil") : ""}
            </Item>
            <Item label={msg("rel-consentimento")}>{state.consentAt !== null ? dateTime(state.consentAt) : "—"}</Item>
          </dl>
          <dl className="rp-list">
            <Item label={msg("rel-copia")}>
              <span className="num">{copy !== null ? `${formatSize(copy.last.finished)} / ${formatSize(copy.last.size)}` : "—"}</span>
            </Item>
            <Item label={msg("rel-arquivos-salvos")}>
              <span className="num">
                {formatCount(saved?.copied ?? 0)} ({formatSize(saved?.copied_bytes ?? 0)})
                {already > 0 ? ` · ${msg("rel-ja-salvos", { n: already })}` : ""}
              </span>
            </Item>
            <Item label={msg("rel-destino")}>
              <span title={dest}>
                <PathText path={lastTwo(dest)} className="mono rp-dest" />
              </span>
            </Item>
            <Item label={msg("rel-verificacao")}>{msg(summary?.has_map ? "rel-verificacao-mapa" : "rel-verificacao-sem-mapa")}</Item>
            <Item label={msg("rel-relatorio")}>
              {state.reportPath !== null ? (
                <button type="button" className="link" title={state.reportPath} onClick={() => opener.open(state.reportPath!)}>
                  {msg("abrir")}
                </button>
              ) : (
                "—"
              )}
            </Item>
          </dl>
        </div>
      </section>
      {failing && disk !== null ? (
        <Note icon={TriangleAlert} tone="warn">
          {msg("rel-nao-use", { disco: disk.name })}
        </Note>
      ) : null}
      <OpenFailure failure={opener.failure} tech={tech} />
      {saved !== null && saved.faulty > 0 ? <FaultyFiles saved={saved} dest={dest} reportPath={state.reportPath} /> : null}
      {saved !== null && saved.errors > 0 ? (
        <DangerBox>
          {msg("rel-falharam", { n: saved.errors })}
          {(saved.reasons ?? []).map((why) => (
            <span key={why} className="erro-motivo" dir="auto">
              {why}
            </span>
          ))}
        </DangerBox>
      ) : null}
      <Note icon={Lock} tone="brand">
        {withPath(msg("rel-imagem-guardada", { caminho: PATH_MARK }), state.image ?? "")}
      </Note>
    </Screen>
  );
}

/**
 * The first files saved damaged or partial, by name, so the user knows which photos to look at:
 * saved under their own names, they look like the others in the folder.
 */
function FaultyFiles({ saved, dest, reportPath }: { saved: SaveResult; dest: string; reportPath: string | null }) {
  const listed = saved.faulty_files ?? [];
  const shown = listed.slice(0, FAULTY_SHOWN);
  const rest = saved.faulty - shown.length;
  return (
    <Note icon={TriangleAlert} tone="warn">
      <p>{msg("rel-salvos-com-falhas", { n: saved.faulty })}</p>
      {shown.length > 0 ? (
        <ul className="rp-faulty">
          {shown.map((f, i) => (
            <li key={i}>
              <PathText path={inDestStyle(f.name, dest)} className="mono" /> <span className="muted">({msg("estado-" + f.state)})</span>
            </li>
          ))}
        </ul>
      ) : null}
      {rest > 0 ? <p className="muted">{msg(reportPath !== null ? "rel-e-mais-relatorio" : "rel-e-mais", { n: rest })}</p> : null}
    </Note>
  );
}

function Metric({ icon, label, value, hint }: { icon: ReactNode; label: string; value: string; hint: string }) {
  return (
    <div className="panel rp-metric">
      <span className="rp-metric-label">
        <span aria-hidden="true">{icon}</span>
        {label}
      </span>
      <span className="rp-metric-value num">{value}</span>
      <span className="rp-metric-hint">{hint}</span>
    </div>
  );
}

function Item({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="rp-item">
      <dt>{label}</dt>
      <dd>{children}</dd>
    </div>
  );
}
