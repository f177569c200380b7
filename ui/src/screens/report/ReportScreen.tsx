import { msg } from "../../i18n";
import { Placeholder } from "../Placeholder";
import type { ScreenProps } from "../types";

export function ReportScreen(props: ScreenProps) {
  return (
    <Placeholder
      id="report"
      props={props}
      title={msg("rel-pronto")}
      actions={[{ label: msg("rel-outro-disco"), to: "disk", onClick: props.restart }]}
    />
  );
}
