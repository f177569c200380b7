import { msg } from "../../i18n";
import { Placeholder } from "../Placeholder";
import type { ScreenProps } from "../types";

export function SaveDestScreen(props: ScreenProps) {
  return (
    <Placeholder
      id="saveDest"
      props={props}
      title={msg("salvar-titulo")}
      back="files"
      actions={[{ label: msg("salvar-botao"), to: "saving" }]}
    />
  );
}
