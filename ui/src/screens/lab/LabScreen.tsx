import { msg } from "../../i18n";
import { Placeholder } from "../Placeholder";
import type { ScreenProps } from "../types";

export function LabScreen(props: ScreenProps) {
  return <Placeholder id="lab" props={props} title={msg("lab-titulo")} back="alert" />;
}
