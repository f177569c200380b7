import type { ReactNode } from "react";
import { msg } from "../i18n";
import { STEP_IDS } from "../state/screens";

interface ScreenProps {
  /** The rail step the screen belongs to (0 to 6). */
  step: number;
  /** null when the screen draws its own heading (it then carries the id "screen-title"). */
  title: ReactNode | null;
  lead?: ReactNode;
  /** Content at the footer's start (usually Back). */
  back?: ReactNode;
  /** Content at the footer's end (the actions). */
  actions?: ReactNode;
  wide?: boolean;
  /** Extra content after the eyebrow's text, such as a mode chip. */
  eyebrowExtra?: ReactNode;
  /** A class for the content column, for screens with their own measures. */
  className?: string;
  children?: ReactNode;
}

/** The layout every screen shares: eyebrow, title, lead, body, and the footer bar. */
export function Screen({ step, title, lead, back, actions, wide, eyebrowExtra, className, children }: ScreenProps) {
  return (
    <section className="screen" aria-labelledby="screen-title">
      <div className="screen-body">
        <div className={"screen-col" + (wide ? " wide" : "") + (className ? " " + className : "")}>
          <p className="eyebrow">
            <span>
              {msg("passo", { n: step + 1 })} · {msg("etapa-" + STEP_IDS[step])}
            </span>
            {eyebrowExtra}
          </p>
          {title !== null ? (
            <h1 id="screen-title" className="screen-title" tabIndex={-1}>
              {title}
            </h1>
          ) : null}
          {lead !== undefined && title !== null ? <p className="lead">{lead}</p> : null}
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
