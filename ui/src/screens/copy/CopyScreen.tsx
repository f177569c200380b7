import { Bell, Check, Clock, HardDrive, Microscope, Monitor, OctagonAlert, Pause, Play, Unplug, Usb } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { backendApi, toError } from "../../backend/api";
import { followingImagePath, imageFileName, imageNameTaken } from "../dest/DestScreen";
import type { AboutInfo, CopySnapshot, PageError } from "../../backend/types";
import { BackButton, OutlineButton, PrimaryButton, QuietButton } from "../../chrome/Buttons";
import { ErrorBox, type Refused } from "../../chrome/ErrorBox";
import { Screen } from "../../chrome/Screen";
import { DiskMap } from "../../components/diskmap/DiskMap";
import { problemAreas } from "../../components/diskmap/geometry";
import { FooterNote } from "../../components/NoteBox";
import { formatCount, formatEta, formatPercent, formatRate, formatSize, msg } from "../../i18n";
import type { ScreenProps } from "../types";
import "./copy.css";

export type RunState = "running" | "paused" | "lost" | "full" | "error";

/** The figures the screen shows, from the latest snapshot (or the disk alone before one). */
export function copyFigures(snap: CopySnapshot | null, diskSize: number) {
  const size = snap ? snap.size : diskSize;
  const phase = snap ? snap.phase : "copying";
  return {
    size,
    copied: snap ? snap.finished : 0,
    problems: snap ? snap.non_trimmed + snap.non_scraped : 0,
    unreadable: snap ? snap.bad : 0,
    notRead: snap ? snap.non_tried : size,
    problemBytes: snap ? snap.non_trimmed + snap.non_scraped + snap.bad : 0,
    phase,
    phaseIndex: phase === "copying" ? 0 : phase === "trimming" ? 1 : 2,
  };
}

/** What a finished call leaves the screen in, by the copy's outcome. */
export function runStateOf(outcome: string): RunState | "done" {
  if (outcome === "completed") return "done";
  if (outcome === "cancelled") return "paused";
  if (outcome === "device-lost") return "lost";
  return "full";
}

const EMPTY_CELLS = "?".repeat(640);

/**
 * What a refused copy was refused: the disk's open goes through the disk helper, which refuses
 * only when it could not be started (no administrator rights); with it, the refusal is the
 * destination folder's, where the program writes as the user.
 */
export function copyRefusal(about: AboutInfo | null): Refused {
  return about !== null && about.admin ? "folder" : "disk";
}

export function CopyScreen({ state, merge, go, tech, about }: ScreenProps) {
  const { disk, image, fragile, startedAt: record } = state;
  const [snap, setSnap] = useState<CopySnapshot | null>(state.copy?.last ?? null);
  // The highest share copied so far: a late or reordered snapshot never moves the bar back.
  const [high, setHigh] = useState(state.copy?.last.finished ?? 0);
  const [run, setRun] = useState<RunState>("running");
  const [error, setError] = useState<PageError | null>(null);
  // Continue was pressed on a full destination and it was still full: the screen says so,
  // rather than showing the same words as if nothing had been tried.
  const [fullAgain, setFullAgain] = useState(false);
  const forLab = useRef(false);
  const live = useRef(true);

  const take = (s: CopySnapshot) => {
    setSnap(s);
    setHigh((h) => Math.max(h, s.finished));
  };

  const halted = (outcome: RunState) => {
    merge({ copyStop: outcome === "paused" ? "paused" : "stopped" }, record);
  };

  const start = (target: string | null = image, tried = 1, afterFull = false) => {
    if (disk === null || target === null) return;
    setRun("running");
    setError(null);
    merge({ copyStop: null }, record);
    backendApi.startCopy(disk.path, target, fragile).then(
      (reply) => {
        const outcome = runStateOf(reply.outcome);
        if (outcome === "done") merge({ copy: reply }, record);
        else halted(outcome);
        if (!live.current) return;
        take(reply.last);
        if (forLab.current) go("lab");
        else if (outcome === "done") go("analysis");
        else {
          setFullAgain(afterFull && outcome === "full");
          setRun(outcome);
        }
      },
      (e) => {
        if (!live.current) return;
        const err = toError(e);
        // Another disk's copy, a file that is no copy, or a file that is not the user's own has
        // this name: the next free name (" (2)", " (3)", ...) is taken instead, never that file.
        if (image !== null && err.code === "invalid" && imageNameTaken(err.detail, target) && tried < 99) {
          const next = followingImagePath(image, imageFileName(disk), tried);
          merge({ image: next }, record);
          start(next, tried + 1, afterFull);
          return;
        }
        // A destination so full that not even the mapfile could be saved is answered as an
        // error: it is the same full destination, with the same way on.
        const outcome: RunState = err.code === "destination-full" ? "full" : "error";
        halted(outcome);
        if (outcome === "full") {
          setFullAgain(afterFull);
          setRun("full");
        } else {
          setError(err);
          setRun("error");
        }
        if (forLab.current) go("lab");
      },
    );
  };

  useEffect(() => {
    live.current = true;
    const sub = backendApi.onCopy((s) => live.current && take(s));
    start();
    return () => {
      live.current = false;
      void sub.then((off) => off());
    };
    // One run per showing; "continue" starts the next.
  }, []);

  const f = copyFigures(snap, disk?.size ?? 0);
  const copied = Math.min(Math.max(high, f.copied), f.size > 0 ? f.size : Infinity);
  const share = f.size > 0 ? (100 * copied) / f.size : 0;
  // Only a copy with every byte finished reads 100; the bar stops just short before that.
  const barWidth = copied < f.size ? Math.min(share, 99.5) : 100;
  const pct = formatPercent(copied, f.size);
  const running = run === "running";
  const title =
    run === "paused"
      ? msg("copia-pausada")
      : run === "lost"
        ? msg("copia-sumiu-titulo")
        : run === "full"
          ? msg("copia-cheio-titulo")
          : msg(`copia-fase-${f.phaseIndex + 1}`);

  return (
    <Screen
      step={2}
      title={null}
      wide
      className="copy-screen"
      eyebrowExtra={fragile ? <span className="chip chip-brand chip-small eyebrow-chip">{msg("copia-modo-fragil")}</span> : null}
      back={
        running ? (
          <>
            <OutlineButton
              onClick={() => {
                void backendApi.stop().catch(() => undefined);
              }}
            >
              <Pause size={16} strokeWidth={2} aria-hidden="true" />
              {msg("pausar")}
            </OutlineButton>
            <QuietButton
              onClick={() => {
                forLab.current = true;
                void backendApi.stop().catch(() => undefined);
              }}
            >
              <Microscope size={16} strokeWidth={2} aria-hidden="true" />
              {msg("copia-parar-lab")}
            </QuietButton>
          </>
        ) : (
          <>
            {/* Stopped, the user may pick another place: the image and its map stay where they are. */}
            <BackButton onClick={() => go("dest")} />
            <FooterNote icon={Check}>{msg("copia-continua-depois")}</FooterNote>
          </>
        )
      }
      actions={
        running ? null : (
          <PrimaryButton icon={Play} onClick={() => start(image, 1, run === "full")}>
            {msg("continuar")}
          </PrimaryButton>
        )
      }
    >
      <div className="copy-head">
        <div className="copy-head-text">
          <h1 id="screen-title" className="screen-title" tabIndex={-1}>
            {title}
          </h1>
          <p className="lead">{msg(`copia-lead-${f.phaseIndex + 1}`)}</p>
        </div>
        <p className="copy-pct num" aria-hidden="true">
          {pct.replace(/%$/, "")}
          <small>%</small>
        </p>
      </div>
      <div
        className="progress progress-big"
        role="progressbar"
        aria-label={msg("copia-copiado")}
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={Math.floor(Math.min(share, copied < f.size ? 99 : 100))}
        aria-valuetext={pct}
      >
        <div className="progress-fill" style={{ width: `${barWidth}%` }} />
      </div>
      <ol className="phases">
        {[0, 1, 2].map((i) => (
          <li key={i} className={i < f.phaseIndex ? "done" : i === f.phaseIndex ? "current" : ""} aria-current={i === f.phaseIndex ? "step" : undefined}>
            <span className="phase-num num" aria-hidden="true">
              {i < f.phaseIndex ? <Check size={12} strokeWidth={3} /> : i + 1}
            </span>
            <span>
              {msg(`copia-etapa-${i + 1}`)}
              {i === 2 && fragile ? ` (${msg("copia-etapa-3-fragil")})` : ""}
            </span>
          </li>
        ))}
      </ol>
      <div className="figures">
        <div className="figure">
          <span className="figure-label">
            <HardDrive size={14} strokeWidth={2} aria-hidden="true" />
            {msg("copia-copiado")}
          </span>
          <span className="figure-value num">
            {formatSize(copied)} <small>{msg("copia-de", { tamanho: formatSize(f.size) })}</small>
          </span>
        </div>
        <div className="figure">
          <span className="figure-label">
            <Clock size={14} strokeWidth={2} aria-hidden="true" />
            {msg("copia-restante")}
          </span>
          <span className="figure-value num">{running ? formatEta(f.notRead, snap?.rate ?? 0) : "—"}</span>
        </div>
        <div className="figure">
          <span className="figure-label">
            <span className={"live-dot" + (running ? " on" : "")} aria-hidden="true" />
            {msg("copia-ultima")}
          </span>
          <span className="figure-value num">
            {running && snap !== null ? (
              <>
                {msg("copia-agora")} <small>· {formatRate(snap.rate ?? 0)}</small>
              </>
            ) : (
              "—"
            )}
          </span>
        </div>
        <div className={"figure" + (f.problemBytes > 0 ? " bad" : "")}>
          <span className="figure-label">
            <OctagonAlert size={14} strokeWidth={2} aria-hidden="true" />
            {msg("copia-problema")}
          </span>
          <span className="figure-value num">
            {formatSize(f.problemBytes)} <small>· {msg("copia-areas", { n: problemAreas(snap?.cells ?? "") })}</small>
          </span>
        </div>
      </div>
      <DiskMap
        cells={snap?.cells ?? EMPTY_CELLS}
        pos={snap?.pos ?? 0}
        reading={running}
        size={f.size}
        legend={[
          { state: "ok", bytes: copied },
          { state: "skip", bytes: f.problems },
          { state: "bad", bytes: f.unreadable },
          { state: "unread", bytes: f.notRead },
        ]}
      />
      {run === "lost" ? (
        <div className="erro-box" role="alert">
          <Unplug size={16} strokeWidth={2} aria-hidden="true" className="erro-icon" />
          <p>{msg("copia-sumiu")}</p>
        </div>
      ) : run === "full" ? (
        <div className="erro-box" role="alert">
          <OctagonAlert size={16} strokeWidth={2} aria-hidden="true" className="erro-icon" />
          <p>{msg(fullAgain ? "copia-cheio-ainda" : "copia-cheio")}</p>
        </div>
      ) : run === "error" ? (
        <ErrorBox error={error} tech={tech} refused={copyRefusal(about)} about={about} />
      ) : null}
      {running ? (
        <section className="card tips" aria-labelledby="tips-title">
          <h2 id="tips-title" className="card-title">
            {msg("copia-enquanto")}
          </h2>
          <ul>
            <li>
              <Monitor size={16} strokeWidth={2} aria-hidden="true" />
              {msg("copia-dica-1")}
            </li>
            <li>
              <Usb size={16} strokeWidth={2} aria-hidden="true" />
              {msg("copia-dica-2")}
            </li>
            <li>
              <Bell size={16} strokeWidth={2} aria-hidden="true" />
              {msg("copia-dica-3")}
            </li>
          </ul>
        </section>
      ) : null}
      {tech && snap !== null ? (
        <p className="tech-line mono">
          {snap.phase} · pos {formatCount(snap.pos)} · {msg("copia-erros-leitura")}: {formatCount(snap.errors)} · non-tried{" "}
          {formatCount(snap.non_tried)} · non-trimmed {formatCount(snap.non_trimmed)} · non-scraped {formatCount(snap.non_scraped)} · bad{" "}
          {formatCount(snap.bad)} · <span className="ltr">{image}</span>
        </p>
      ) : null}
    </Screen>
  );
}
