import { Lock } from "lucide-react";
import { formatPercent, formatSize, msg } from "../i18n";
import type { RecoveryState } from "../state/recovery";
import { diskIconComponent } from "./diskIcon";

/** The last component of a path, whichever separator it uses. */
export function baseName(path: string): string {
  const cut = Math.max(path.lastIndexOf("\\"), path.lastIndexOf("/"));
  return path.slice(cut + 1);
}

export function sourceLine(state: RecoveryState): string {
  const parts: string[] = [];
  if (state.disk !== null) parts.push(formatSize(state.disk.size));
  parts.push(msg("so-leitura"));
  if (state.disk !== null && state.copy !== null && state.copy.outcome === "completed") {
    parts.push(formatPercent(state.copy.last.finished, state.copy.last.size, 2));
  }
  return parts.join(" · ");
}

export function SourceBadge({ state }: { state: RecoveryState }) {
  if (state.disk === null && state.image === null) return null;
  const Icon = diskIconComponent(state.disk);
  const name = state.disk !== null ? state.disk.name : baseName(state.image ?? "");
  return (
    <div className="source-badge" title={msg("origem-dica")}>
      <span className="sb-icon">
        <Icon size={18} strokeWidth={2} aria-hidden="true" />
      </span>
      <div className="sb-text">
        <span className="sb-label">
          <Lock size={11} strokeWidth={2.25} aria-hidden="true" />
          {msg(state.disk !== null ? "origem-disco" : "origem-imagem")}
        </span>
        <span className="sb-name">
          <bdi>{name}</bdi>
        </span>
        <span className="sb-line num">{sourceLine(state)}</span>
      </div>
    </div>
  );
}
