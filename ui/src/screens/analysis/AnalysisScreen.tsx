import { Check, Eye, FileSearch, FileText, Film, Image, Info, Square, TriangleAlert, Trash2, File } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { backendApi, toError } from "../../backend/api";
import type { AnalyzeProgress, PageError } from "../../backend/types";
import { BackButton, OutlineButton, PrimaryButton } from "../../chrome/Buttons";
import { ErrorBox } from "../../chrome/ErrorBox";
import { Screen } from "../../chrome/Screen";
import { formatCount, formatPercent, msg } from "../../i18n";
import { sameRecord } from "../../state/recovery";
import { resetThumbnails } from "../files/thumbnails";
import { DangerBox, Note } from "../notes";
import "../notes.css";
import type { ScreenProps } from "../types";
import {
  barFraction,
  copiedWhole,
  currentTaskIndex,
  FIRST_PROGRESS,
  cutFolders,
  incompleteCount,
  listedTasks,
  taskValue,
  techLine,
  unreadPartitions,
} from "./logic";
import "./analysis.css";

/** The newest analysis the page started; replies of earlier ones are dropped. */
let latestRun = 0;

const KINDS = [
  ["photo", Image],
  ["video", Film],
  ["document", FileText],
  ["other", File],
] as const;

export function AnalysisScreen({ state, merge, go, tech }: ScreenProps) {
  const summary = state.summary;
  const [progress, setProgress] = useState<AnalyzeProgress>(FIRST_PROGRESS);
  const [error, setError] = useState<PageError | null>(null);
  const [deep, setDeep] = useState(false);
  // The bar only moves forward within a run, whatever order the stages arrive in.
  const peak = useRef(0);
  const peakTask = useRef(-1);
  const live = useRef(true);

  const run = (deepSearch: boolean) => {
    const image = state.image;
    if (image === null) return;
    const id = ++latestRun;
    const sameImage = sameRecord(state);
    const when = (s: typeof state) => sameImage(s) && s.image === image;
    // A deep search keeps the names the first analysis gave: the folders the user has seen
    // keep theirs, whatever language the page is in now.
    const names = state.folderNames ?? { deleted: msg("pasta-apagados"), orphans: msg("pasta-sem-pasta") };
    setError(null);
    setDeep(deepSearch);
    setProgress(FIRST_PROGRESS);
    peak.current = 0;
    peakTask.current = -1;
    resetThumbnails();
    merge({ summary: null, folderNames: names });
    backendApi
      .analyze(image, names.deleted, names.orphans, deepSearch ? msg("pasta-conteudo") : null)
      .then(
        (reply) => {
          if (id !== latestRun) return;
          // A live folder of the user's own may hold the name asked for: the deleted files are
          // then in a folder of the next free name, and the files screen knows it by that one.
          const given = reply.deleted_dir;
          if (given !== undefined && given !== names.deleted) merge({ summary: reply, folderNames: { ...names, deleted: given } }, when);
          else merge({ summary: reply }, when);
        },
        (e) => {
          if (id === latestRun && live.current) setError(toError(e));
        },
      );
  };

  useEffect(() => {
    live.current = true;
    const sub = backendApi.onAnalyze((p) => live.current && setProgress(p));
    if (state.summary === null) run(false);
    return () => {
      live.current = false;
      void sub.then((off) => off());
    };
    // Subscribes and starts once per showing of the screen.
  }, []);

  const analysing = summary === null && error === null;
  const deepRunning = analysing && deep;
  const listed = listedTasks(deep, summary);
  // The backend checks the files once more after the deep search; the list does not step back for it.
  const current = Math.max(peakTask.current, currentTaskIndex(progress, summary, listed));
  peakTask.current = summary !== null ? -1 : current;
  // A summary fills the bar without raising the mark the next run starts from.
  const fraction = summary !== null ? 1 : error !== null ? peak.current : Math.max(peak.current, barFraction(progress, summary, deep));
  if (summary === null) peak.current = fraction;

  let title: string;
  if (error !== null) title = msg("analise-erro-titulo");
  else if (summary !== null) title = summary.files === 0 ? msg("analise-vazio-titulo") : msg("analise-pronto", { n: summary.files });
  else if (deepRunning) title = msg("analise-titulo-profunda");
  else title = state.copy !== null ? msg("analise-titulo-copia") : msg("analise-titulo");

  let lead: string;
  if (deepRunning) lead = msg("analise-lead-profunda");
  else if (state.copy !== null) lead = msg("analise-lead-copia", { pct: formatPercent(state.copy.last.finished, state.copy.last.size, 2) });
  else lead = msg("analise-lead-imagem");

  const fromImage = state.disk === null;
  const d = summary?.deep ?? null;

  let end;
  if (error !== null) {
    end = <OutlineButton onClick={() => run(deep)}>{msg("tentar-de-novo")}</OutlineButton>;
  } else if (deepRunning) {
    end = (
      <OutlineButton onClick={() => void backendApi.stop().catch(() => undefined)}>
        <Square size={14} strokeWidth={2} aria-hidden="true" />
        {msg("analise-profunda-parar")}
      </OutlineButton>
    );
  } else if (summary !== null && summary.files === 0 && summary.deep === null) {
    end = (
      <PrimaryButton icon={FileSearch} onClick={() => run(true)}>
        {msg("analise-profunda-botao")}
      </PrimaryButton>
    );
  } else {
    end = (
      <PrimaryButton icon={Eye} disabled={summary === null || summary.files === 0} onClick={() => go("files")}>
        {msg("analise-ver")}
      </PrimaryButton>
    );
  }

  // Only a copy that read every byte frees the original disk: working from an image there is
  // none to free, and after a copy with areas left unread a lab may still need it.
  const footNote = deepRunning
    ? msg("analise-profunda-demora")
    : summary !== null
      ? state.copy !== null && copiedWhole(state.copy)
        ? msg("analise-original-livre")
        : null
      : msg("analise-poucos-minutos");
  // A volume was read and lists nothing: its structure was found, unlike a disk with none.
  const emptyVolume = summary !== null && summary.volumes.some((v) => v.fs !== "carved");
  const incomplete = summary !== null ? incompleteCount(summary) : 0;
  // Partitions found but not read: a Linux or Mac disk is not a formatted or broken one.
  const unread = summary !== null ? unreadPartitions(summary) : null;
  const namesRead = summary !== null && summary.files - summary.carved > 0;
  const foldersCut = summary !== null && cutFolders(summary).length > 0;
  // The deep search is offered in the amber note itself: it finds by content the files of the
  // folders that could not be read. With nothing listed, the main button already offers it.
  const offerInNote = foldersCut && d === null && !analysing && summary !== null && summary.files > 0;

  return (
    <Screen
      step={3}
      title={title}
      lead={lead}
      back={
        // Whenever no job runs there is a way back, also after a copy: its image and map stay,
        // and the destination screen offers that copy again. From an image, the first reading
        // may be left as before. The next copy is analysed anew.
        !analysing || (fromImage && !deep) ? (
          <BackButton
            onClick={() => {
              merge({ summary: null }, state.startedAt);
              go("disk");
            }}
          />
        ) : null
      }
      actions={
        <>
          {footNote !== null ? <p className="footer-note">{footNote}</p> : null}
          {end}
        </>
      }
    >
      <div
        className="progress an-bar"
        role="progressbar"
        aria-label={title}
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={Math.floor(fraction * 100)}
      >
        <div className="progress-fill" style={{ width: `${fraction * 100}%` }} />
      </div>
      <div className="an-cards">
        <ol className="panel an-tasks">
          {Array.from({ length: listed }, (_, i) => {
            const status = i < current ? "done" : i === current && error === null ? "running" : "todo";
            return (
              <li key={i} className={"an-task " + status}>
                <span className="an-task-mark" aria-hidden="true">
                  {status === "done" ? <Check size={14} strokeWidth={2.5} /> : status === "running" ? <span className="ring-spin" /> : null}
                </span>
                <span className="an-task-name">{msg("analise-etapa-" + (i + 1))}</span>
                <span className="an-task-value num">{taskValue(i, progress, summary)}</span>
              </li>
            );
          })}
        </ol>
        <dl className="panel an-counts">
          {KINDS.map(([kind, Icon]) => (
            <div key={kind} className="an-count">
              <dt>
                <Icon size={16} strokeWidth={2} aria-hidden="true" />
                {msg("tipo-" + kind)}
              </dt>
              <dd className={"num" + (summary === null ? " muted" : "")}>{summary !== null ? formatCount(summary[kind]) : "…"}</dd>
            </div>
          ))}
        </dl>
      </div>
      {summary !== null && summary.damaged + summary.partial > 0 ? (
        <Note icon={TriangleAlert} tone="warn">{msg("analise-danificados", { n: summary.damaged + summary.partial })}</Note>
      ) : null}
      {incomplete > 0 && offerInNote ? (
        <div className="notice notice-warn an-offer">
          <TriangleAlert size={18} strokeWidth={2} aria-hidden="true" className="notice-icon" />
          <p className="notice-text">
            {msg("analise-incompletos", { n: incomplete })} {msg("analise-pastas-incompletas")}
          </p>
          <OutlineButton className="btn-small" onClick={() => run(true)}>
            <FileSearch size={14} strokeWidth={2} aria-hidden="true" />
            {msg("analise-profunda-botao")}
          </OutlineButton>
        </div>
      ) : incomplete > 0 ? (
        <Note icon={TriangleAlert} tone="warn">
          {msg("analise-incompletos", { n: incomplete })}
          {foldersCut ? " " + msg("analise-pastas-incompletas") : null}
        </Note>
      ) : null}
      {summary !== null && summary.deleted > 0 ? (
        <Note icon={Trash2} tone="brand">{msg("analise-apagados", { n: summary.deleted, pasta: msg("pasta-apagados") })}</Note>
      ) : null}
      {unread !== null && unread.foreign > 0 ? (
        !namesRead && d === null ? (
          <Note icon={Info} tone="brand">
            {msg("analise-formato-outro", { fs: unread.foreignNames })}
          </Note>
        ) : (
          <Note icon={Info} tone="plain">
            {msg("analise-nao-suportadas", { n: unread.foreign, fs: unread.foreignNames })}
          </Note>
        )
      ) : null}
      {unread !== null && unread.damaged > 0 ? (
        <Note icon={TriangleAlert} tone="warn">
          {msg("analise-nao-abertas", { n: unread.damaged, fs: unread.damagedNames })}
        </Note>
      ) : null}
      {d !== null && d.cancelled ? (
        <Note icon={Info} tone="plain">
          {msg("analise-profunda-parada", { pct: formatPercent(d.scanned, summary!.image_size, 1) })}
        </Note>
      ) : null}
      {d !== null && summary!.carved > 0 ? (
        <Note icon={FileSearch} tone="brand">
          {msg(unread !== null && unread.foreign > 0 ? "analise-profunda-achou-formato" : "analise-profunda-achou", {
            n: summary!.carved,
            pasta: msg("pasta-conteudo"),
          })}
        </Note>
      ) : null}
      {d !== null && summary!.carved === 0 && summary!.files > 0 ? <Note icon={Info} tone="plain">{msg("analise-profunda-nada")}</Note> : null}
      {summary !== null && summary.files === 0 ? (
        d === null && emptyVolume ? (
          <Note icon={TriangleAlert} tone="warn">
            {msg("analise-vazio-volume")}
          </Note>
        ) : summary.unsupported.length > 0 ? (
          // The notes above say what was found and why it was not read; nothing here is "not found".
          d !== null ? (
            <Note icon={Info} tone="plain">
              {msg("analise-profunda-nada")}
            </Note>
          ) : null
        ) : (
          <DangerBox>{msg(d !== null ? "analise-profunda-vazio" : "analise-vazio")}</DangerBox>
        )
      ) : null}
      {summary !== null && d === null && summary.files > 0 && !offerInNote ? (
        <div className="notice notice-brand an-offer">
          <FileSearch size={18} strokeWidth={2} aria-hidden="true" className="notice-icon" />
          <p className="notice-text">{msg("analise-profunda-oferta")}</p>
          <OutlineButton className="btn-small" onClick={() => run(true)}>
            <FileSearch size={14} strokeWidth={2} aria-hidden="true" />
            {msg("analise-profunda-botao")}
          </OutlineButton>
        </div>
      ) : null}
      <ErrorBox error={error} tech={tech} refused="image" />
      {tech && summary !== null ? <p className="tech-line mono ltr">{techLine(summary)}</p> : null}
    </Screen>
  );
}
