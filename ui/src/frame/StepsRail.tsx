import { Check, LifeBuoy, Wrench } from "lucide-react";
import type { AboutInfo } from "../backend/types";
import { msg } from "../i18n";
import type { RecoveryState } from "../state/recovery";
import { STEP_IDS, screenStep, type ScreenId } from "../state/screens";
import { SourceBadge } from "./SourceBadge";

interface Props {
  screen: ScreenId;
  state: RecoveryState;
  tech: boolean;
  onTech: (on: boolean) => void;
  about: AboutInfo | null;
}

type StepStatus = "done" | "current" | "todo";

/** The second line under the current step, and whether it speaks of a fault. */
export function stepNote(step: number, screen: ScreenId, state: RecoveryState): { text: string; danger: boolean } | null {
  if (step === 1 && state.health?.verdict === "failing") return { text: msg("trilho-defeito"), danger: true };
  if (step === 2 && screen === "copy" && state.copy === null) {
    const id = state.copyStop === "paused" ? "trilho-pausada" : state.copyStop === "stopped" ? "trilho-parada" : "trilho-em-andamento";
    return { text: msg(id), danger: false };
  }
  if (step === 4 && state.summary !== null) return { text: msg("trilho-encontrados", { n: state.summary.files }), danger: false };
  return null;
}

export function StepsRail({ screen, state, tech, onTech, about }: Props) {
  const current = screenStep(screen);
  // Working from an image the health check and the copy were skipped, not passed.
  const skipped = state.disk === null && state.image !== null;
  return (
    <nav className="rail" aria-label={msg("trilho-titulo")}>
      <p className="rail-title">{msg("trilho-titulo")}</p>
      <ol className="steps">
        {STEP_IDS.map((id, i) => {
          const status: StepStatus = i < current ? "done" : i === current ? "current" : "todo";
          const note = status === "current" ? stepNote(i, screen, state) : null;
          const passedOver = status === "done" && skipped && (i === 1 || i === 2);
          const checked = status === "done" && !passedOver;
          return (
            <li
              key={id}
              className={"step " + status + (passedOver ? " skipped" : "")}
              aria-current={status === "current" ? "step" : undefined}
            >
              <span className="dot" aria-hidden="true">
                {checked ? <Check size={13} strokeWidth={3} /> : <span className="num">{i + 1}</span>}
              </span>
              <span className="step-text">
                <span className="step-name">{msg("etapa-" + id)}</span>
                {note ? <span className={"step-note" + (note.danger ? " danger" : "")}>{note.text}</span> : null}
              </span>
            </li>
          );
        })}
      </ol>
      <SourceBadge state={state} />
      <div className="rail-foot">
        <div className="mode-switch" role="group" aria-label={msg("modo")}>
          <button type="button" aria-pressed={!tech} onClick={() => onTech(false)}>
            <LifeBuoy size={14} strokeWidth={2} aria-hidden="true" />
            {msg("modo-guiado")}
          </button>
          <button type="button" aria-pressed={tech} onClick={() => onTech(true)}>
            <Wrench size={14} strokeWidth={2} aria-hidden="true" />
            {msg("modo-tecnico")}
          </button>
        </div>
        <p className="version num">{msg("lic-versao", { versao: about?.version ?? "" })}</p>
      </div>
    </nav>
  );
}
