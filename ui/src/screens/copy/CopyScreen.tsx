import { backendApi } from "../../backend/api";
import type { CopyResult, CopySnapshot } from "../../backend/types";
import { ErrorBox } from "../../chrome/ErrorBox";
import { formatPercent, msg } from "../../i18n";
import { Placeholder } from "../Placeholder";
import { ProgressBar } from "../Progress";
import type { ScreenProps } from "../types";
import { useJob } from "../useJob";

export function CopyScreen(props: ScreenProps) {
  const { state, merge, go } = props;
  const { progress, error } = useJob<CopySnapshot, CopyResult>(
    backendApi.onCopy,
    state.disk && state.image ? () => backendApi.startCopy(state.disk!.path, state.image!, state.fragile) : null,
    (reply, live) => {
      if (reply.outcome !== "completed") return;
      merge({ copy: reply });
      if (live) go("analysis");
    },
  );
  return (
    <Placeholder
      id="copy"
      props={props}
      title={msg("copia-fase-1")}
      actions={[{ label: msg("cancelar"), to: "copy", onClick: () => void backendApi.stop() }]}
    >
      <ErrorBox error={error} tech={props.tech} />
      <div className="quiet-box">
        <ProgressBar done={progress?.finished ?? 0} total={progress?.size ?? 1} label={msg("copia-copiado")} />
        <p className="num muted">{formatPercent(progress?.finished ?? 0, progress?.size ?? 1, 1)}</p>
      </div>
    </Placeholder>
  );
}
