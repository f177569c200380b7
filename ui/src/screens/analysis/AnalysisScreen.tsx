import { backendApi } from "../../backend/api";
import type { AnalysisSummary, AnalyzeProgress } from "../../backend/types";
import { ErrorBox } from "../../chrome/ErrorBox";
import { msg } from "../../i18n";
import { Placeholder } from "../Placeholder";
import { ProgressBar } from "../Progress";
import type { ScreenProps } from "../types";
import { useJob } from "../useJob";

export function AnalysisScreen(props: ScreenProps) {
  const { state, merge } = props;
  const image = state.image ?? "";
  const { progress, error } = useJob<AnalyzeProgress, AnalysisSummary>(
    backendApi.onAnalyze,
    state.summary === null && image !== ""
      ? () => backendApi.analyze(image, msg("pasta-apagados"), msg("pasta-sem-pasta"))
      : null,
    (summary) => merge({ summary }),
  );
  const fromImage = state.disk === null && state.image !== null;
  return (
    <Placeholder
      id="analysis"
      props={props}
      title={state.summary ? msg("analise-pronto", { n: state.summary.files }) : msg("analise-titulo")}
      back={fromImage ? "disk" : null}
      actions={[{ label: msg("analise-ver"), to: "files", disabled: state.summary === null }]}
    >
      <ErrorBox error={error} tech={props.tech} />
      {state.summary === null ? (
        <div className="quiet-box">
          <ProgressBar done={progress?.done ?? 0} total={progress?.total ?? 1} label={msg("analise-titulo")} />
        </div>
      ) : null}
    </Placeholder>
  );
}
