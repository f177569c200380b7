import { Copy, FolderOpen, Lock, RefreshCw, Shield } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { backendApi } from "../../backend/api";
import type { DiskEntry, ExistingCopy } from "../../backend/types";
import { BackButton, PrimaryButton } from "../../chrome/Buttons";
import { ErrorBox } from "../../chrome/ErrorBox";
import { Screen } from "../../chrome/Screen";
import { NoteBox } from "../../components/NoteBox";
import { radioKeys } from "../../components/radioKeys";
import { DestRow, rowState } from "../../components/targets/DestRow";
import { useTargets, volumeLabel } from "../../components/targets/useTargets";
import { formatPercent, formatSize, joinPath, msg, safeName } from "../../i18n";
import { PRODUCT_NAME } from "../../state/product";
import type { ScreenProps } from "../types";
import "./dest.css";

/**
 * The image's file name: the disk's name, the end of its serial number, ".img". A disk without
 * a model is named by its path ("/dev/loop0"): only the device's own name counts then ("loop0").
 */
export function imageFileName(disk: Pick<DiskEntry, "name" | "serial"> & { path?: string }): string {
  const serial = disk.serial !== "" ? "-" + safeName(disk.serial).slice(-8) : "";
  const name = disk.path !== undefined && disk.name === disk.path ? (disk.path.split(/[\\/]/).pop() ?? "") : disk.name;
  return safeName(name) + serial + ".img";
}

/** The image path with " (n)" before its extension: another disk's copy keeps its own name. */
export function numberedImagePath(image: string, n: number): string {
  const dot = image.lastIndexOf(".");
  const sep = Math.max(image.lastIndexOf("/"), image.lastIndexOf("\\"));
  return dot > sep ? `${image.slice(0, dot)} (${n})${image.slice(dot)}` : `${image} (${n})`;
}

/**
 * Whether a refused copy says that its image's name holds something that is not this copy:
 * another disk's copy or a file no map describes ("IMAGE is taken: ..."), or an image, map
 * file or its temporary file that is not the user's own (another user's, or a hard link).
 * The image then takes the next free name; the file at this one is never touched.
 */
export function imageNameTaken(detail: string, image: string): boolean {
  if (detail.startsWith(image + " is taken: ")) return true;
  return [image, image + ".map", image + ".map.tmp"].some((p) => detail.startsWith(p + " is not the user's own file: "));
}

export function DestScreen({ state, merge, go, tech }: ScreenProps) {
  const disk = state.disk;
  const size = disk?.size ?? 0;
  const { list, extra, refused, addFolder } = useTargets(disk?.path ?? null);
  const [chosen, setChosen] = useState<string | null>(null);
  const [existing, setExisting] = useState<ExistingCopy | null>(null);
  // The image this record already has, from a copy that stopped (undefined while asked).
  const [resume, setResume] = useState<ExistingCopy | null | undefined>(state.image === null ? null : undefined);
  const defaulted = useRef(false);

  useEffect(() => {
    if (state.image === null) return;
    let live = true;
    backendApi.existingCopy(state.image).then(
      (c) => live && setResume(c ?? null),
      () => live && setResume(null),
    );
    return () => {
      live = false;
    };
  }, []);

  const imageAt = (key: string, folder: boolean): string | null =>
    disk === null ? null : folder ? joinPath(key, imageFileName(disk)) : joinPath(key, PRODUCT_NAME, imageFileName(disk));
  // Where the stopped copy's image lies, only the rest of the disk still has to fit.
  const needAt = (image: string | null): number =>
    resume != null && image !== null && image === state.image ? Math.max(0, size - resume.finished) : size;

  const rows = [
    ...(list ?? []).map((t) => ({
      key: t.root,
      target: t,
      folder: false,
      name: volumeLabel(t),
      subtitle: [t.fs, t.removable ? msg("destino-removivel") : ""].filter((x) => x !== "").join(" · "),
      // A volume whose root the user may not write keeps its folders under the user's home.
      image: imageAt(t.folder ?? t.root, false),
    })),
    ...extra.map((f) => ({ key: f.path, target: f.target, folder: true, name: f.path, subtitle: volumeLabel(f.target), image: imageAt(f.path, true) })),
  ].map((r) => ({ ...r, need: needAt(r.image) }));
  const enabled = rows.filter((r) => !rowState(r.target, r.need).disabled);

  // The place of the stopped copy when it can go on there, else the first volume off the
  // source with room for the whole disk; added folders never.
  useEffect(() => {
    if (list === null || resume === undefined || defaulted.current) return;
    defaulted.current = true;
    if (chosen !== null) return;
    const volumes = enabled.filter((r) => !r.folder);
    const first = volumes.find((r) => r.image !== null && r.image === state.image) ?? volumes[0];
    // A place the user picked while this effect waited to run stays picked.
    if (first) setChosen((c) => c ?? first.key);
  }, [list, resume]);

  // A place too small for the disk, or on it, is never the choice, however it was picked.
  const choice = enabled.find((r) => r.key === chosen) ?? null;
  const imagePath = choice?.image ?? null;

  // The answer for one path must not land on another the user has switched to meanwhile.
  useEffect(() => {
    setExisting(null);
    if (imagePath === null) return;
    let live = true;
    backendApi.existingCopy(imagePath, disk?.path ?? null).then(
      (c) => live && setExisting(c ?? null),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [imagePath]);

  const stop = choice ?? enabled[0] ?? null;
  const continuing = existing !== null && !existing.complete;

  return (
    <Screen
      step={2}
      title={msg("destino-titulo")}
      lead={msg("destino-lead", { tamanho: formatSize(size) })}
      back={<BackButton onClick={() => go(state.health?.verdict === "failing" ? "alert" : "health")} />}
      actions={
        <PrimaryButton
          icon={Copy}
          disabled={imagePath === null}
          onClick={() => {
            if (imagePath === null) return;
            merge({ image: imagePath, copy: null }, state.startedAt);
            go("copy");
          }}
        >
          {msg(continuing ? "destino-botao-continuar" : "destino-botao")}
        </PrimaryButton>
      }
    >
      {list === null ? (
        <p className="muted searching" role="status">
          {msg("disco-procurando")}
        </p>
      ) : (
        <div className="dest-list" role="radiogroup" aria-label={msg("destino-titulo")} onKeyDown={radioKeys}>
          {rows.map((r) => (
            <DestRow
              key={(r.folder ? "f:" : "v:") + r.key}
              path={r.key}
              target={r.target}
              name={r.name}
              subtitle={r.subtitle}
              folder={r.folder}
              need={r.need}
              checked={choice === r}
              focusable={stop === r}
              onChoose={() => setChosen(r.key)}
            />
          ))}
        </div>
      )}
      <p className="dest-more">
        <button
          type="button"
          className="link"
          onClick={() =>
            void addFolder(msg("destino-escolher")).then((p) => {
              if (p !== null) setChosen(p);
            })
          }
        >
          <FolderOpen size={14} strokeWidth={2} aria-hidden="true" />
          {msg("destino-outra-pasta")}
        </button>
      </p>
      <ErrorBox error={refused} tech={tech} refused="folder" />
      {imagePath !== null && disk !== null ? (
        <div className="card route">
          <div className="route-end">
            <span className="route-label">{msg("destino-de")}</span>
            <span className="route-name">
              <bdi>{disk.name}</bdi> · <span className="num">{formatSize(disk.size)}</span>
            </span>
            <span className="tag">
              <Lock size={12} strokeWidth={2} aria-hidden="true" />
              {msg("origem-disco")} · {msg("so-leitura")}
            </span>
          </div>
          <span className="route-arrow" aria-hidden="true">
            <Copy size={18} strokeWidth={2} />
          </span>
          <div className="route-end">
            <span className="route-label">{msg("destino-para")}</span>
            <span className="route-path mono ltr">{imagePath}</span>
          </div>
        </div>
      ) : null}
      {existing !== null ? (
        <NoteBox icon={RefreshCw}>
          {existing.complete
            ? msg("destino-ja-completa")
            : msg("destino-continuar", { pct: formatPercent(existing.finished, existing.size, 1) })}
        </NoteBox>
      ) : null}
      {state.fragile ? <NoteBox icon={Shield}>{msg("destino-fragil")}</NoteBox> : null}
      {tech && imagePath !== null ? (
        <p className="tech-line mono ltr">
          {disk?.path ?? ""} → {imagePath}
        </p>
      ) : null}
    </Screen>
  );
}
