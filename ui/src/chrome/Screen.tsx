import type { ReactNode } from "react";
import { msg } from "../i18n";
import { STEP_IDS } from "../state/screens";

interface ScreenProps {
  /** The rail step the screen belongs to (0 to 6). */
  step: number;
  title: ReactNode;
  lead?: ReactNode;
  /** Content at the footer's start (usually Back). */
  back?: ReactNode;
  /** Content at the footer's end (the actions). */
  actions?: ReactNode;
  wide?: boolean;
  children?: ReactNode;
}

/** The layout every screen shares: eyebrow, title, lead, body, and the footer bar. */
export function Screen({ step, title, lead, back, actions, wide, children }: ScreenProps) {
  return (
    <section className="screen" aria-labelledby="screen-title">
      <div className="screen-body">
        <div className={"screen-col" + (wide ? " wide" : "")}>
          <p className="eyebrow">
            {msg("passo", { n: step + 1 })} · {msg("etapa-" + STEP_IDS[step])}
          </p>
          <h1 id="screen-title" className="screen-title" tabIndex={-1}>
            {title}
          </h1>
          {lead !== undefined ? <p className="lead">{lead}</p> : null}
          <div className="screen-content">{children}</div>
        </div>
      </div>
      <footer className="screen-footer">
        <div className="footer-start">{back}</div>
        <div className="footer-end">{actions}</div>
      </footer>
    </section>
  );
}
