import { formatPercent } from "../i18n";

/** A thin progress bar with its percentage for assistive technology. */
export function ProgressBar({ done, total, label }: { done: number; total: number; label: string }) {
  const pct = total > 0 ? Math.min(100, (100 * done) / total) : 0;
  return (
    <div
      className="progress"
      role="progressbar"
      aria-label={label}
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={Math.floor(pct)}
      aria-valuetext={formatPercent(done, total)}
    >
      <div className="progress-fill" style={{ width: `${pct}%` }} />
    </div>
  );
}
