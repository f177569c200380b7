import { ChevronDown, ChevronRight, Folder, FolderOpen, HardDrive, Trash2 } from "lucide-react";
import { cloneElement, type KeyboardEvent, type ReactElement } from "react";
import type { FolderEntry } from "../../backend/types";
import { formatCount, msg } from "../../i18n";
import { folderLabel, isDeletedFolder } from "./logic";

export interface TreeRoot {
  key: string;
  name: string;
  count: number;
}

interface Props {
  roots: TreeRoot[];
  current: string;
  expanded: ReadonlySet<string>;
  children: ReadonlyMap<string, FolderEntry[]>;
  onOpen: (key: string) => void;
  onToggle: (key: string) => void;
  /** The name the analysis gave the deleted-files folder. */
  deletedName?: string | null;
}

/** The folders as a tree: a row per folder, the children of an expanded row below it. */
export function FolderTree({ roots, current, expanded, children, onOpen, onToggle, deletedName = null }: Props) {
  const rows: ReactElement<{ tabIndex?: number }>[] = [];

  const seen = new Set<string>();
  const add = (key: string, name: string, count: number, depth: number, hasFolders: boolean) => {
    // Each folder appears once, whatever the replies say about their children.
    if (seen.has(key)) return;
    seen.add(key);
    const open = expanded.has(key);
    const kids = children.get(key);
    const twisty = hasFolders && (kids === undefined || kids.length > 0);
    const deleted = isDeletedFolder(depth, name, deletedName);
    const Icon = depth === 0 ? HardDrive : deleted ? Trash2 : open ? FolderOpen : Folder;
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Enter" || e.key === " ") {
        e.preventDefault();
        onOpen(key);
      } else if (e.key === "ArrowRight" && twisty && !open) {
        e.preventDefault();
        onToggle(key);
      } else if (e.key === "ArrowLeft" && open) {
        e.preventDefault();
        onToggle(key);
      } else if (e.key === "ArrowDown" || e.key === "ArrowUp") {
        e.preventDefault();
        const all = Array.from(e.currentTarget.closest(".tree")?.querySelectorAll<HTMLElement>(".tree-row") ?? []);
        const i = all.indexOf(e.currentTarget as HTMLElement);
        all[e.key === "ArrowDown" ? i + 1 : i - 1]?.focus();
      }
    };
    rows.push(
      <div
        key={key}
        role="treeitem"
        aria-level={depth + 1}
        aria-expanded={twisty ? open : undefined}
        aria-selected={key === current}
        tabIndex={key === current ? 0 : -1}
        className={"tree-row" + (key === current ? " current" : "")}
        style={{ paddingInlineStart: 8 + 16 * depth }}
        onClick={() => onOpen(key)}
        onKeyDown={onKey}
      >
        <span
          className={"twisty" + (twisty ? "" : " none")}
          onClick={(e) => {
            e.stopPropagation();
            if (twisty) onToggle(key);
          }}
          aria-hidden="true"
        >
          {twisty ? open ? <ChevronDown size={14} strokeWidth={2} /> : <ChevronRight size={14} strokeWidth={2} className="flip-rtl" /> : null}
        </span>
        <Icon size={15} strokeWidth={2} aria-hidden="true" className="tree-icon" />
        <bdi className="tree-name">{folderLabel(name, deleted)}</bdi>
        <span className="tree-count num">{formatCount(count)}</span>
      </div>,
    );
    if (open && kids) for (const k of kids) add(k.key, k.name, k.count, depth + 1, k.has_folders);
  };

  for (const r of roots) add(r.key, r.name, r.count, 0, true);
  // The tree stays reachable with the keyboard when the current folder's row is folded away.
  if (!seen.has(current) && rows[0]) rows[0] = cloneElement(rows[0], { tabIndex: 0 });

  return (
    <div className="tree" role="tree" aria-label={msg("arquivos-pastas")}>
      {rows}
    </div>
  );
}
