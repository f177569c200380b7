// A screen whose own content is still to come: the shared chrome and the switches the
// frame allows from it, so the whole road can be walked.
import type { ReactNode } from "react";
import { BackButton, PrimaryButton, QuietButton } from "../chrome/Buttons";
import { Screen } from "../chrome/Screen";
import { msg } from "../i18n";
import { screenStep, type ScreenId } from "../state/screens";
import type { ScreenProps } from "./types";

export interface PlaceholderAction {
  label: string;
  to: ScreenId;
  disabled?: boolean;
  onClick?: () => void;
}

interface Props {
  id: ScreenId;
  props: ScreenProps;
  title?: string;
  back?: ScreenId | null;
  actions?: PlaceholderAction[];
  children?: ReactNode;
}

export function Placeholder({ id, props, title, back, actions = [], children }: Props) {
  const step = screenStep(id);
  const primary = actions[actions.length - 1];
  const others = actions.slice(0, -1);
  const run = (a: PlaceholderAction) => (a.onClick ? a.onClick() : props.go(a.to));
  return (
    <Screen
      step={step}
      title={title ?? msg("etapa-" + ["disco", "saude", "copia", "analise", "arquivos", "salvar", "relatorio"][step])}
      back={back ? <BackButton onClick={() => props.go(back)} /> : null}
      actions={
        <>
          {others.map((a) => (
            <QuietButton key={a.label} disabled={a.disabled} onClick={() => run(a)}>
              {a.label}
            </QuietButton>
          ))}
          {primary ? (
            <PrimaryButton disabled={primary.disabled} onClick={() => run(primary)}>
              {primary.label}
            </PrimaryButton>
          ) : null}
        </>
      }
    >
      {children}
    </Screen>
  );
}
