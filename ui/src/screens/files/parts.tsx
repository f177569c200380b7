// Small pieces of the file browser: status badges, kind icons and check marks.
import { Check, CircleCheck, Eye, File, FileText, Film, Image, Minus, OctagonAlert, TriangleAlert } from "lucide-react";
import type { FileKind, FileState } from "../../backend/types";
import { msg } from "../../i18n";
import type { Checked } from "./logic";

export const KIND_ICON = { photo: Image, video: Film, document: FileText, other: File } as const;

const STATE_ICON = { intact: CircleCheck, damaged: OctagonAlert, partial: TriangleAlert, unchecked: Eye } as const;

export function KindIcon({ kind, size = 16 }: { kind: FileKind | string; size?: number }) {
  const Icon = KIND_ICON[kind as FileKind] ?? File;
  return <Icon size={size} strokeWidth={2} aria-hidden="true" />;
}

export function StatusBadge({ state }: { state: FileState | string }) {
  const s = (state in STATE_ICON ? state : "unchecked") as FileState;
  const Icon = STATE_ICON[s];
  return (
    <span className={"status status-" + s} title={msg("estado-" + s + "-dica")}>
      <Icon size={13} strokeWidth={2.25} aria-hidden="true" />
      {msg("estado-" + s)}
    </span>
  );
}

/** The drawn box of a check box; the role lives on its owner. */
export function CheckMark({ checked }: { checked: Checked }) {
  return (
    <span className={"check-mark " + checked} aria-hidden="true">
      {checked === "true" ? <Check size={12} strokeWidth={3} /> : checked === "mixed" ? <Minus size={12} strokeWidth={3} /> : null}
    </span>
  );
}
