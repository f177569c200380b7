import { useEffect, useRef, useState } from "react";
import { backendApi } from "../../backend/api";
import type { PageError, TargetEntry } from "../../backend/types";

export interface AddedFolder {
  path: string;
  target: TargetEntry;
}

/** "Backup (/media/ana/Backup)" for a labelled volume, else its root. */
export function volumeLabel(t: TargetEntry): string {
  const root = t.root.length > 1 ? t.root.replace(/[\\/]+$/, "") : t.root;
  return t.label !== "" ? `${t.label} (${root})` : t.root;
}

/**
 * The places a copy or the saved files can go: the mounted volumes, and folders the user
 * adds. A folder on the source disk is refused as soon as it is chosen: writing there
 * would overwrite what is being rescued.
 */
export function useTargets(source: string | null) {
  const [list, setList] = useState<TargetEntry[] | null>(null);
  const [extra, setExtra] = useState<AddedFolder[]>([]);
  const [refused, setRefused] = useState<PageError | null>(null);
  const live = useRef(true);

  // The added folders as they stand, for a refresh that must not bring back one meanwhile replaced.
  const added = useRef<AddedFolder[]>([]);
  added.current = extra;

  useEffect(() => {
    live.current = true;
    // The free space is asked afresh whenever the screen is shown: when it opens, and when the
    // window comes back to the front, as after the user made room in a file manager.
    const load = (first: boolean) => {
      backendApi.targets(source).then(
        (t) => live.current && setList(Array.isArray(t) ? t : []),
        () => live.current && first && setList([]),
      );
      if (first) return;
      for (const f of added.current) {
        backendApi.freeSpace(f.path, source).then(
          (target) => live.current && setExtra((x) => x.map((e) => (e.path === f.path ? { path: f.path, target } : e))),
          () => undefined,
        );
      }
    };
    load(true);
    const again = () => {
      if (document.visibilityState === "visible") load(false);
    };
    window.addEventListener("focus", again);
    document.addEventListener("visibilitychange", again);
    return () => {
      live.current = false;
      window.removeEventListener("focus", again);
      document.removeEventListener("visibilitychange", again);
    };
  }, []);

  const addFolder = async (title: string): Promise<string | null> => {
    const path = await backendApi.pickFolder(title);
    if (path === null) return null;
    let target: TargetEntry;
    try {
      target = await backendApi.freeSpace(path, source);
    } catch {
      return null;
    }
    if (!live.current) return null;
    if (target.on_source) {
      setRefused({ code: "destination-on-source", detail: path });
      return null;
    }
    setRefused(null);
    // The root of a listed volume is that volume: a second row for it would be a second
    // checked radio with another meaning. Choosing it chooses the volume's row.
    if (list?.some((t) => t.root === path)) return path;
    setExtra((x) => [...x.filter((f) => f.path !== path), { path, target }]);
    // A folder the user may not write is listed, disabled with its reason, but not chosen.
    return target.writable ? path : null;
  };

  // Choosing another place answers the refusal.
  const clearRefused = () => setRefused(null);

  return { list, extra, refused, addFolder, clearRefused };
}
