import { backendApi } from "../../backend/api";
import { msg } from "../../i18n";
import { Placeholder } from "../Placeholder";
import type { ScreenProps } from "../types";

export function DestScreen(props: ScreenProps) {
  const failing = props.state.health?.verdict === "failing";
  return (
    <Placeholder
      id="dest"
      props={props}
      title={msg("destino-titulo")}
      back={failing ? "alert" : "health"}
      actions={[
        {
          label: msg("destino-botao"),
          to: "copy",
          onClick: async () => {
            const folder = await backendApi.pickFolder(msg("destino-escolher"));
            if (folder === null) return;
            props.merge({ image: folder.replace(/[\\/]+$/, "") + "/disk.img" });
            props.go("copy");
          },
        },
      ]}
    />
  );
}
