import { backendApi } from "../../backend/api";
import type { HealthProgress, HealthReport } from "../../backend/types";
import { ErrorBox } from "../../chrome/ErrorBox";
import { formatPercent, msg } from "../../i18n";
import { nextScreen } from "../../state/screens";
import { Placeholder } from "../Placeholder";
import { ProgressBar } from "../Progress";
import type { ScreenProps } from "../types";
import { useJob } from "../useJob";

export function HealthScreen(props: ScreenProps) {
  const { state, merge } = props;
  const path = state.disk?.path ?? "";
  const { progress, error } = useJob<HealthProgress, HealthReport>(
    backendApi.onHealth,
    state.health === null && path !== "" ? () => backendApi.checkHealth(path) : null,
    (health) => merge({ health, fragile: health.verdict !== "healthy" }),
  );
  const report = state.health;
  const to = nextScreen("health", "primary", state);
  return (
    <Placeholder
      id="health"
      props={props}
      title={report ? msg("saude-titulo-" + report.verdict) : msg("saude-testando", { disco: state.disk?.name ?? path })}
      back="disk"
      actions={[
        { label: msg("continuar"), to: to ?? "dest", disabled: to === null },
      ]}
    >
      <ErrorBox error={error} tech={props.tech} />
      {report === null ? (
        <div className="quiet-box">
          <ProgressBar done={progress?.done ?? 0} total={progress?.total ?? 1} label={msg("saude-testando", { disco: state.disk?.name ?? path })} />
          <p className="num muted">{formatPercent(progress?.done ?? 0, progress?.total ?? 1)}</p>
        </div>
      ) : (
        <p className={"chip chip-" + report.verdict}>{msg("saude-chip-" + report.verdict)}</p>
      )}
    </Placeholder>
  );
}
