import { Check, FolderOpen, Save } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { backendApi, toError } from "../../backend/api";
import type { PageError, SelectionSummary } from "../../backend/types";
import { BackButton, PrimaryButton } from "../../chrome/Buttons";
import { ErrorBox } from "../../chrome/ErrorBox";
import { Screen } from "../../chrome/Screen";
import { radioKeys } from "../../components/radioKeys";
import { DestRow, rowState } from "../../components/targets/DestRow";
import { useTargets, volumeLabel } from "../../components/targets/useTargets";
import { formatSize, msg } from "../../i18n";
import "../notes.css";
import { savePath } from "../report/recoveryReport";
import type { ScreenProps } from "../types";
import "./saveDest.css";

export function SaveDestScreen({ state, merge, go, tech }: ScreenProps) {
  const source = state.disk?.path ?? null;
  const { list, extra, refused, addFolder, clearRefused } = useTargets(source);
  const [sel, setSel] = useState<SelectionSummary | null>(null);
  // Without the selection's size no place can be judged: its error shows and Save stays off.
  const [selError, setSelError] = useState<PageError | null>(null);
  const [chosen, setChosen] = useState<string | null>(null);
  const need = sel?.bytes ?? 0;

  useEffect(() => {
    let live = true;
    backendApi.selection().then(
      (s) => live && setSel(s),
      (e) => live && setSelError(toError(e)),
    );
    return () => {
      live = false;
    };
  }, []);

  // The first volume that is not on the source and has room, once both the list and the need are known.
  useEffect(() => {
    if (chosen !== null || list === null || sel === null) return;
    const first = list.find((t) => !rowState(t, need).disabled);
    // A place the user picked while this effect waited to run stays picked.
    if (first) setChosen((c) => c ?? first.root);
  }, [list, sel]);

  const add = async () => {
    // A folder on the disk being rescued is refused there, before the save is even tried.
    const added = await addFolder(msg("salvar-escolher"));
    if (added !== null) setChosen(added);
  };

  const choose = (key: string) => {
    clearRefused();
    setChosen(key);
  };

  const rows = [
    ...(list ?? []).map((t) => ({ key: t.root, target: t, folder: false, name: volumeLabel(t), subtitle: t.fs })),
    ...extra.map((e) => ({ key: e.path, target: e.target, folder: true, name: e.path, subtitle: e.target.root })),
  ];
  const enabled = rows.filter((r) => !rowState(r.target, need).disabled);
  // A place too small for the selection, or on the source, is never the choice; nor is any
  // place while the selection's size is unknown.
  const ready = list !== null && sel !== null;
  const choice = sel !== null ? (enabled.find((r) => r.key === chosen) ?? null) : null;
  const stop = choice ?? enabled[0] ?? null;
  const now = useMemo(() => new Date(), []);
  // A volume whose root the user may not write keeps its folders under the user's home.
  const base = choice === null ? null : choice.folder ? choice.key : (choice.target.folder ?? choice.key);
  const path = savePath(base, choice?.folder ?? false, state, now);

  const start = () => {
    if (path === null) return;
    merge({ saveDest: path, saved: null });
    go("saving");
  };

  return (
    <Screen
      step={5}
      title={msg("salvar-titulo")}
      lead={sel !== null ? msg("salvar-lead", { n: sel.files, tamanho: formatSize(need) }) : undefined}
      back={<BackButton onClick={() => go("files")} />}
      actions={
        <PrimaryButton icon={Save} disabled={path === null} onClick={start}>
          {msg("salvar-botao")}
        </PrimaryButton>
      }
    >
      {selError !== null ? (
        <ErrorBox error={selError} tech={tech} />
      ) : (
        <>
          <div
            className="choice-list"
            role="radiogroup"
            aria-label={msg("salvar-titulo")}
            aria-busy={!ready}
            onKeyDown={radioKeys}
          >
            {!ready
              ? [0, 1, 2].map((i) => <div key={i} className="choice skeleton" aria-hidden="true" />)
              : rows.map((r) => (
                  <DestRow
                    key={(r.folder ? "f:" : "v:") + r.key}
                    path={r.key}
                    target={r.target}
                    name={r.name}
                    subtitle={r.subtitle}
                    folder={r.folder}
                    need={need}
                    checked={choice === r}
                    focusable={stop === r}
                    onChoose={() => choose(r.key)}
                  />
                ))}
          </div>
          <div>
            <button type="button" className="link add-folder" onClick={() => void add()}>
              <FolderOpen size={16} strokeWidth={2} aria-hidden="true" />
              {msg("destino-outra-pasta")}
            </button>
          </div>
          <ErrorBox error={refused} tech={tech} refused="folder" />
        </>
      )}
      {path !== null ? (
        <div className="path-box">
          <FolderOpen size={18} strokeWidth={2} aria-hidden="true" className="path-icon" />
          <div className="path-text">
            <span className="path-label">{msg("salvar-destino")}</span>
            <span className="mono ltr path-value">{path}</span>
          </div>
          {state.disk !== null ? (
            <span className="chip ok-chip">
              <Check size={13} strokeWidth={2.5} aria-hidden="true" />
              {msg("salvar-outro-disco")}
            </span>
          ) : null}
        </div>
      ) : null}
    </Screen>
  );
}
