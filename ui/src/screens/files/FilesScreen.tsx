import { msg } from "../../i18n";
import { Placeholder } from "../Placeholder";
import type { ScreenProps } from "../types";

export function FilesScreen(props: ScreenProps) {
  return (
    <Placeholder
      id="files"
      props={props}
      title={msg("arquivos-titulo", { n: props.state.summary?.files ?? 0 })}
      actions={[{ label: msg("arquivos-salvar"), to: "saveDest" }]}
    />
  );
}
