import { msg } from "../../i18n";
import { Placeholder } from "../Placeholder";
import type { ScreenProps } from "../types";

export function AlertScreen(props: ScreenProps) {
  return (
    <Placeholder
      id="alert"
      props={props}
      title={msg("alerta-titulo")}
      back="health"
      actions={[
        { label: msg("alerta-lab-botao"), to: "lab" },
        {
          label: msg("alerta-continuar-fragil"),
          to: "dest",
          onClick: () => {
            props.merge({ fragile: true, consentAt: props.state.consentAt ?? new Date() });
            props.go("dest");
          },
        },
      ]}
    />
  );
}
