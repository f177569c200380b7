// The destination volumes and the folders the user adds, shared by the screens that ask
// where something goes.
import { Check, Folder, HardDrive, Lock, TriangleAlert, Usb } from "lucide-react";
import { useEffect, useState } from "react";
import { backendApi } from "../backend/api";
import type { TargetEntry } from "../backend/types";
import { formatSize, msg } from "../i18n";

export interface AddedFolder {
  path: string;
  target: TargetEntry;
}

export interface Targets {
  list: TargetEntry[] | null;
  extra: AddedFolder[];
  /** Asks for a folder; resolves with it once its volume is known, or null. */
  addFolder: (title: string) => Promise<AddedFolder | null>;
}

export function useTargets(source: string | null): Targets {
  const [list, setList] = useState<TargetEntry[] | null>(null);
  const [extra, setExtra] = useState<AddedFolder[]>([]);
  useEffect(() => {
    let live = true;
    backendApi.targets(source).then(
      (l) => live && setList(l),
      () => live && setList([]),
    );
    return () => {
      live = false;
    };
  }, [source]);
  const addFolder = async (title: string): Promise<AddedFolder | null> => {
    const path = await backendApi.pickFolder(title);
    if (path === null) return null;
    let target: TargetEntry;
    try {
      target = await backendApi.freeSpace(path, source);
    } catch {
      return null;
    }
    const added = { path, target };
    // The root of a listed volume is that volume: a second row for it would be a second
    // checked radio with another meaning. Choosing it chooses the volume's row.
    if (list?.some((t) => t.root === path)) return added;
    setExtra((x) => [...x.filter((e) => e.path !== path), added]);
    return added;
  };
  return { list, extra, addFolder };
}

/** The volume's name: its label with the root in parentheses, or the root. */
export function volumeLabel(t: TargetEntry): string {
  return t.label !== "" ? `${t.label} (${t.root.replace(/[\\/]+$/, "") || t.root})` : t.root;
}

export function rowDisabled(t: TargetEntry, need: number): boolean {
  return t.on_source || t.free < need;
}

interface RowProps {
  value: string;
  name: string;
  subtitle: string;
  target: TargetEntry;
  folder: boolean;
  need: number;
  checked: boolean;
  group: string;
  onChoose: (key: string) => void;
}

export function DestinationRow({ value, name, subtitle, target, folder, need, checked, group, onChoose }: RowProps) {
  const short = target.free < need;
  const disabled = target.on_source || short;
  const Icon = folder ? Folder : target.removable ? Usb : HardDrive;
  const on = checked && !disabled;
  return (
    <label className={"choice dest" + (on ? " checked" : "") + (disabled ? " disabled" : "")}>
      <input type="radio" name={group} value={value} checked={on} disabled={disabled} onChange={() => onChoose(value)} />
      <span className="choice-icon">
        <Icon size={20} strokeWidth={2} aria-hidden="true" />
      </span>
      <span className="choice-text">
        <span className="choice-name">
          <bdi>{name}</bdi>
        </span>
        <span className="choice-sub">{target.on_source ? msg("destino-no-disco") : subtitle}</span>
      </span>
      {target.on_source ? (
        <span className="chip">
          <Lock size={13} strokeWidth={2} aria-hidden="true" />
          {msg("origem-disco")}
        </span>
      ) : short ? (
        <span className="chip warn-chip">
          <TriangleAlert size={13} strokeWidth={2} aria-hidden="true" />
          {msg("destino-livres", { tamanho: formatSize(target.free) })} · {msg("destino-sem-espaco")}
        </span>
      ) : (
        <span className="chip ok-chip">
          <Check size={13} strokeWidth={2.5} aria-hidden="true" />
          {msg("destino-livres", { tamanho: formatSize(target.free) })}
        </span>
      )}
      <span className="radio-mark" aria-hidden="true" />
    </label>
  );
}
