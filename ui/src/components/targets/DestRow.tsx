import { Check, Folder, HardDrive, Lock, TriangleAlert, Usb } from "lucide-react";
import type { TargetEntry } from "../../backend/types";
import { formatSize, msg } from "../../i18n";
import "./targets.css";

/** Why a row cannot be chosen: it lies on the source, the user may not write there, or it has less room than needed. */
export function rowState(t: TargetEntry, need: number): { short: boolean; denied: boolean; disabled: boolean } {
  const short = t.free < need;
  const denied = !t.writable;
  return { short, denied, disabled: t.on_source || denied || short };
}

/** One place to write to, as a radio button of its group. */
export function DestRow({
  path,
  target,
  name,
  subtitle,
  folder,
  need,
  checked,
  focusable,
  onChoose,
}: {
  /** The volume's root or the added folder: what choosing the row picks. */
  path: string;
  target: TargetEntry;
  name: string;
  subtitle: string;
  folder: boolean;
  need: number;
  checked: boolean;
  focusable: boolean;
  onChoose: () => void;
}) {
  const { short, denied, disabled } = rowState(target, need);
  const on = checked && !disabled;
  const Icon = folder ? Folder : target.removable ? Usb : HardDrive;
  return (
    <button
      type="button"
      role="radio"
      className={"dest" + (on ? " checked" : "") + (disabled ? " disabled" : "")}
      aria-checked={on}
      aria-disabled={disabled}
      data-path={path}
      tabIndex={focusable ? 0 : -1}
      onClick={() => {
        if (!disabled) onChoose();
      }}
    >
      <span className="dest-icon">
        <Icon size={18} strokeWidth={2} aria-hidden="true" />
      </span>
      <span className="dest-text">
        <span className="dest-name">
          <bdi>{name}</bdi>
        </span>
        <span className="dest-sub">
          {target.on_source ? msg("destino-no-disco") : denied ? msg("destino-sem-acesso") : <bdi>{subtitle}</bdi>}
        </span>
      </span>
      {target.on_source ? (
        <span className="tag">
          <Lock size={12} strokeWidth={2} aria-hidden="true" />
          {msg("origem-disco")}
        </span>
      ) : denied ? (
        <span className="tag">
          <Lock size={12} strokeWidth={2} aria-hidden="true" />
          {msg("so-leitura")}
        </span>
      ) : short ? (
        <span className="chip chip-warn chip-small num">
          <TriangleAlert size={12} strokeWidth={2} aria-hidden="true" />
          {msg("destino-livres", { tamanho: formatSize(target.free) })} · {msg("destino-sem-espaco")}
        </span>
      ) : (
        <span className="chip chip-ok chip-small num">
          <Check size={12} strokeWidth={2.5} aria-hidden="true" />
          {msg("destino-livres", { tamanho: formatSize(target.free) })}
        </span>
      )}
      <span className="radio-mark" aria-hidden="true" />
    </button>
  );
}
