import { FolderOpen, RefreshCw } from "lucide-react";
import { useEffect, useState } from "react";
import { backendApi, toError } from "../../backend/api";
import { onTestDisk } from "../../backend/devHooks";
import type { DiskEntry, PageError } from "../../backend/types";
import { ErrorBox } from "../../chrome/ErrorBox";
import { PrimaryButton, QuietButton } from "../../chrome/Buttons";
import { Screen } from "../../chrome/Screen";
import { diskKind, formatSize, msg } from "../../i18n";
import { diskIcon } from "../../frame/diskIcon";
import { newRecoveryState } from "../../state/recovery";
import type { ScreenProps } from "../types";

export function DiskScreen({ state, merge, go, tech }: ScreenProps) {
  const [disks, setDisks] = useState<DiskEntry[] | null>(null);
  const [extra, setExtra] = useState<DiskEntry[]>([]);
  const [chosen, setChosen] = useState<string | null>(state.disk?.path ?? null);
  const [error, setError] = useState<PageError | null>(null);
  const [round, setRound] = useState(0);

  useEffect(() => {
    let live = true;
    setError(null);
    backendApi.disks().then(
      (d) => live && setDisks(d),
      (e) => {
        if (!live) return;
        setDisks([]);
        setError(toError(e));
      },
    );
    return () => {
      live = false;
    };
  }, [round]);

  useEffect(() => onTestDisk((d) => setExtra((x) => [...x.filter((y) => y.path !== d.path), d])), []);

  const list = [...(disks ?? []), ...extra];
  const disk = list.find((d) => d.path === chosen) ?? null;

  const next = () => {
    if (disk === null) return;
    if (state.disk?.path !== disk.path) merge({ ...newRecoveryState(), disk });
    go("health");
  };

  const pickImage = async () => {
    const path = await backendApi.pickImage(msg("disco-imagem-titulo"), msg("disco-imagem-filtro"));
    if (path === null) return;
    merge({ ...newRecoveryState(), image: path });
    go("analysis");
  };

  return (
    <Screen
      step={0}
      title={msg("disco-titulo")}
      lead={msg("disco-lead")}
      back={
        <QuietButton onClick={() => void pickImage()}>
          <FolderOpen size={16} strokeWidth={2} aria-hidden="true" />
          {msg("disco-ja-tenho-imagem")}
        </QuietButton>
      }
      actions={
        <PrimaryButton disabled={disk === null} onClick={next}>
          {msg("disco-verificar")}
        </PrimaryButton>
      }
    >
      <div className="list-head">
        <h2 className="section-label">{msg("disco-lista")}</h2>
        <QuietButton className="btn-small" onClick={() => setRound((r) => r + 1)}>
          <RefreshCw size={14} strokeWidth={2} aria-hidden="true" />
          {msg("disco-atualizar")}
        </QuietButton>
      </div>
      <ErrorBox error={error} tech={tech} />
      <div className="choice-list" role="radiogroup" aria-label={msg("disco-lista")} aria-busy={disks === null}>
        {disks === null
          ? [0, 1, 2].map((i) => <div key={i} className="choice skeleton" aria-hidden="true" />)
          : list.map((d) => {
              const Icon = diskIcon(d);
              return (
                <label key={d.path} className={"choice" + (chosen === d.path ? " checked" : "")}>
                  <input
                    type="radio"
                    name="disk"
                    value={d.path}
                    checked={chosen === d.path}
                    onChange={() => setChosen(d.path)}
                  />
                  <span className="choice-icon">
                    <Icon size={20} strokeWidth={2} aria-hidden="true" />
                  </span>
                  <span className="choice-text">
                    <span className="choice-name">
                      <bdi>{d.name}</bdi>
                    </span>
                    <span className="choice-sub">{diskKind(d)}</span>
                    {tech ? (
                      <span className="choice-tech mono ltr">
                        {d.path}
                        {d.serial !== "" ? " · " + d.serial : ""}
                      </span>
                    ) : null}
                  </span>
                  <span className="choice-size num">{formatSize(d.size)}</span>
                  <span className="radio-mark" aria-hidden="true" />
                </label>
              );
            })}
      </div>
    </Screen>
  );
}
