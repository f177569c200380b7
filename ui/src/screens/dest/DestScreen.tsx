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
 * The name `step` places after `image` in its series of numbered names: the destination screen
 * may already have given "base (2)", whose next is "base (3)", never "base (2) (2)". `plain` is
 * the series' first file name; an image outside that series starts a series of its own.
 */
export function followingImagePath(image: string, plain: string, step: number): string {
  const sep = Math.max(image.lastIndexOf("/"), image.lastIndexOf("\\"));
  const first = image.slice(0, sep + 1) + plain;
  for (let n = 2; n < 100; n++) if (numberedImagePath(first, n) === image) return numberedImagePath(first, n + step);
  return numberedImagePath(image, 1 + step);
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

/** The image a copy of this disk really uses in one place, and the copy already there. */
export interface ImagePlace {
  image: string;
  copy: ExistingCopy | null;
}

/**
 * The image name the copy will really use where `base` is the plain name: the first of `base`,
 * "base (2)", "base (3)", ... that holds no copy of another disk. A copy of this disk at one of
 * them (the record's own image first) is taken as it is, to be continued or used. Another
 * disk's copy is told by asking with and without the disk: without it, any copy answers.
 */
export async function resolveImagePlace(base: string, diskPath: string, recorded: string | null): Promise<ImagePlace> {
  const mine = (p: string) => backendApi.existingCopy(p, diskPath).catch(() => null);
  const names = Array.from({ length: 99 }, (_, i) => (i === 0 ? base : numberedImagePath(base, i + 1)));
  if (recorded !== null && names.includes(recorded)) {
    const copy = await mine(recorded);
    if (copy !== null) return { image: recorded, copy };
  }
  for (const image of names) {
    const any = await backendApi.existingCopy(image).catch(() => null);
    if (any === null) return { image, copy: null };
    const copy = await mine(image);
    if (copy !== null) return { image, copy };
  }
  return { image: base, copy: null };
}

/** The room a copy needs in a place: the rest of the disk where a copy of it already is. */
export function roomNeeded(size: number, copy: ExistingCopy | null): number {
  if (copy === null) return size;
  return copy.complete ? 0 : Math.max(0, size - copy.finished);
}

export function DestScreen({ state, merge, go, tech }: ScreenProps) {
  const disk = state.disk;
  const size = disk?.size ?? 0;
  const { list, extra, refused, addFolder } = useTargets(disk?.path ?? null);
  const [chosen, setChosen] = useState<string | null>(null);
  // By plain image path: the name really used there and the copy of this disk found there.
  const [places, setPlaces] = useState<ReadonlyMap<string, ImagePlace>>(new Map());
  const asked = useRef(new Set<string>());
  const mounted = useRef(true);
  const defaulted = useRef(false);

  const imageAt = (key: string, folder: boolean): string | null =>
    disk === null ? null : folder ? joinPath(key, imageFileName(disk)) : joinPath(key, PRODUCT_NAME, imageFileName(disk));

  const rows = [
    ...(list ?? []).map((t) => ({
      key: t.root,
      target: t,
      folder: false,
      name: volumeLabel(t),
      subtitle: [t.fs, t.removable ? msg("destino-removivel") : ""].filter((x) => x !== "").join(" · "),
      // A volume whose root the user may not write keeps its folders under the user's home.
      base: imageAt(t.folder ?? t.root, false),
    })),
    ...extra.map((f) => ({ key: f.path, target: f.target, folder: true, name: f.path, subtitle: volumeLabel(f.target), base: imageAt(f.path, true) })),
  ].map((r) => {
    const place = r.base === null ? undefined : places.get(r.base);
    const copy = place?.copy ?? null;
    const rest = copy !== null && !copy.complete ? roomNeeded(size, copy) : null;
    return {
      ...r,
      // Unknown while asked: the place is not offered until its real name is known.
      image: place?.image ?? null,
      copy,
      // A stopped copy of this disk there needs only the rest of the disk, and the row says so.
      need: roomNeeded(size, copy),
      subtitle: [r.subtitle, rest !== null ? msg("destino-continua-aqui", { tamanho: formatSize(rest) }) : ""].filter((x) => x !== "").join(" · "),
    };
  });
  const enabled = rows.filter((r) => !rowState(r.target, r.need).disabled);
  const bases = rows.flatMap((r) => (r.base === null ? [] : [r.base]));

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  // Each place is asked once; its answer holds whatever else the user adds meanwhile.
  useEffect(() => {
    if (disk === null) return;
    for (const base of bases) {
      if (asked.current.has(base)) continue;
      asked.current.add(base);
      void resolveImagePlace(base, disk.path, state.image).then((place) => {
        if (mounted.current) setPlaces((m) => new Map(m).set(base, place));
      });
    }
  }, [bases.join("\n")]);

  const resolved = list !== null && rows.every((r) => r.base === null || places.has(r.base));

  // The place of a stopped copy of this disk when it can go on there (the record's own first),
  // else the first volume off the source with room for the whole disk; added folders never.
  useEffect(() => {
    if (!resolved || defaulted.current) return;
    defaulted.current = true;
    if (chosen !== null) return;
    const volumes = enabled.filter((r) => !r.folder);
    const first =
      volumes.find((r) => r.image !== null && r.image === state.image) ??
      volumes.find((r) => r.copy !== null && !r.copy.complete) ??
      volumes[0];
    // A place the user picked while this effect waited to run stays picked.
    if (first) setChosen((c) => c ?? first.key);
  }, [resolved]);

  // A place too small for the disk, or on it, is never the choice, however it was picked.
  const choice = enabled.find((r) => r.key === chosen) ?? null;
  const imagePath = choice?.image ?? null;
  const existing = choice?.copy ?? null;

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
