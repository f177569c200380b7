import { Check, Microscope, OctagonAlert, ShieldCheck } from "lucide-react";
import { useState, type KeyboardEvent } from "react";
import type { HealthReport } from "../../backend/types";
import { BackButton, OutlineButton, PrimaryButton } from "../../chrome/Buttons";
import { Screen } from "../../chrome/Screen";
import { FooterNote } from "../../components/NoteBox";
import { msg } from "../../i18n";
import { findingText } from "../health/texts";
import type { ScreenProps } from "../types";
import "./alert.css";

/** The sentences of the alert, in order: probe errors, the disk's own record, then the risk. */
export function alertSentences(h: HealthReport | null): string[] {
  const out: string[] = [];
  if (h !== null && h.errors > 0) out.push(msg("alerta-texto", { erros: h.errors, total: h.tried }));
  const first = h?.smart.findings[0];
  if (h !== null && h.smart.verdict === "bad" && first !== undefined) {
    out.push(msg("alerta-texto-smart", { motivo: findingText(first) }));
  }
  out.push(msg("alerta-risco"));
  return out;
}

export function AlertScreen({ state, merge, go }: ScreenProps) {
  const [consent, setConsent] = useState(state.consentAt !== null);
  const toggle = () => setConsent((c) => !c);
  const onKey = (e: KeyboardEvent) => {
    if (e.key === " " || e.key === "Enter") {
      e.preventDefault();
      toggle();
    }
  };
  const fragile = () => {
    merge({ consentAt: state.consentAt ?? new Date(), fragile: true }, state.startedAt);
    go("dest");
  };
  return (
    <Screen
      step={1}
      title={null}
      back={<BackButton onClick={() => go("health")} />}
      actions={
        <FooterNote icon={ShieldCheck} ok>
          {msg("alerta-nada-gravado")}
        </FooterNote>
      }
    >
      <div className="alert-block" role="alert">
        <span className="alert-tile" aria-hidden="true">
          <OctagonAlert size={24} strokeWidth={2} />
        </span>
        <div className="alert-body">
          <h1 id="screen-title" className="alert-title" tabIndex={-1}>
            {msg("alerta-titulo")}
          </h1>
          {alertSentences(state.health).map((t, i) => (
            <p key={i}>{t}</p>
          ))}
        </div>
      </div>
      <div className="choices">
        <section className="card choice-card recommended" aria-labelledby="alert-lab">
          <span className="chip chip-brand">{msg("alerta-opcao-1")}</span>
          <h2 id="alert-lab" className="choice-title">
            {msg("alerta-lab-titulo")}
          </h2>
          <p className="choice-text">{msg("alerta-lab-texto")}</p>
          <div className="price">
            <span className="muted">{msg("alerta-preco-tipico")}</span>
            <span className="price-value num">{msg("alerta-preco")}</span>
            <span className="muted price-note">{msg("alerta-preco-nota")}</span>
          </div>
          <PrimaryButton icon={Microscope} className="choice-btn" onClick={() => go("lab")}>
            {msg("alerta-lab-botao")}
          </PrimaryButton>
        </section>
        <section className="card choice-card" aria-labelledby="alert-self">
          <span className="chip">{msg("alerta-opcao-2")}</span>
          <h2 id="alert-self" className="choice-title">
            {msg("alerta-sozinho-titulo")}
          </h2>
          <p className="choice-text">{msg("alerta-sozinho-texto")}</p>
          <div
            className={"consent" + (consent ? " on" : "")}
            role="checkbox"
            aria-checked={consent}
            tabIndex={0}
            onClick={toggle}
            onKeyDown={onKey}
          >
            <span className="box" aria-hidden="true">
              <Check size={12} strokeWidth={3} />
            </span>
            <span>{msg("alerta-consentimento")}</span>
          </div>
          <OutlineButton className="choice-btn" disabled={!consent} onClick={fragile}>
            {msg("alerta-continuar-fragil")}
          </OutlineButton>
          <p className="small muted">{msg("alerta-registro")}</p>
        </section>
      </div>
    </Screen>
  );
}
