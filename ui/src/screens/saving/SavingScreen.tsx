import { msg } from "../../i18n";
import { Placeholder } from "../Placeholder";
import type { ScreenProps } from "../types";

export function SavingScreen(props: ScreenProps) {
  return (
    <Placeholder
      id="saving"
      props={props}
      title={msg("salvando-titulo")}
      back="saveDest"
      actions={[{ label: msg("continuar"), to: "report" }]}
    />
  );
}
