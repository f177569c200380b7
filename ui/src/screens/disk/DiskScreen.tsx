import { Check, Eye, FileImage, Info, Lock, RefreshCw, ShieldCheck, TriangleAlert, Unplug } from "lucide-react";
import { Fragment, useEffect, useState } from "react";
import { backendApi } from "../../backend/api";
import { onTestDisk } from "../../backend/devHooks";
import type { DiskEntry } from "../../backend/types";
import { PrimaryButton } from "../../chrome/Buttons";
import { Screen } from "../../chrome/Screen";
import { FooterNote, NoteBox } from "../../components/NoteBox";
import { PathText } from "../../components/PathText";
import { radioKeys, tabStop } from "../../components/radioKeys";
import { diskIconComponent } from "../../frame/diskIcon";
import { diskKind, formatSize, msg } from "../../i18n";
import { newRecoveryState } from "../../state/recovery";
import type { ScreenProps } from "../types";
import "./disk.css";

/** How full the capacity bar is: the used share of the disk, empty when its use is unknown. */
export function usedShare(d: Pick<DiskEntry, "used" | "size">): number {
  if (d.used === null || d.size <= 0) return 0;
  return Math.min(100, (100 * d.used) / d.size);
}

function DiskCard({
  disk,
  selected,
  focusable,
  onSelect,
}: {
  disk: DiskEntry;
  selected: boolean;
  focusable: boolean;
  onSelect: () => void;
}) {
  const Icon = diskIconComponent(disk);
  return (
    <button
      type="button"
      role="radio"
      aria-checked={selected}
      tabIndex={focusable ? 0 : -1}
      className={"disk-card" + (selected ? " selected" : "")}
      data-path={disk.path}
      onClick={onSelect}
    >
      <span className="dc-top">
        <span className="dc-icon">
          <Icon size={22} strokeWidth={2} aria-hidden="true" />
        </span>
        <span className="dc-check" aria-hidden="true">
          <Check size={12} strokeWidth={3} />
        </span>
      </span>
      <span className="dc-name">
        <bdi>{disk.name}</bdi>
      </span>
      <span className="dc-kind">
        {diskKind({ ...disk, letters: [] })}
        {disk.letters.length > 0 ? (
          <>
            {" · "}
            {/* A mount path is never broken inside: it moves to the next line whole and is cut at its end if it must be. */}
            <span className="dc-where">
              {disk.letters.map((l, i) => (
                <Fragment key={i}>
                  {i > 0 ? " " : null}
                  <PathText path={l} />
                </Fragment>
              ))}
            </span>
          </>
        ) : null}
      </span>
      <span className="dc-bar" aria-hidden="true">
        <span style={{ width: `${usedShare(disk)}%` }} />
      </span>
      <span className="dc-cap num">
        <span>{formatSize(disk.size)}</span>
        <span>{disk.used === null ? msg("disco-sem-letra") : msg("disco-usados", { tamanho: formatSize(disk.used) })}</span>
      </span>
      {disk.fs.length > 0 || disk.system ? (
        <span className="dc-chips">
          {disk.fs.map((f, i) => (
            <span key={i} className="chip chip-small">
              {f}
            </span>
          ))}
          {disk.system ? <span className="chip chip-small chip-brand">{msg("disco-sistema")}</span> : null}
        </span>
      ) : null}
    </button>
  );
}

export function DiskScreen({ state, merge, go, about }: ScreenProps) {
  const [disks, setDisks] = useState<DiskEntry[] | null>(null);
  const [extra, setExtra] = useState<DiskEntry[]>([]);
  const [chosen, setChosen] = useState<string | null>(state.disk?.path ?? null);
  const [round, setRound] = useState(0);

  useEffect(() => {
    let live = true;
    setDisks(null);
    backendApi.disks().then(
      (d) => live && setDisks(Array.isArray(d) ? d : []),
      // Without an answer there is nothing to choose from: the empty-list box says what to do.
      () => live && setDisks([]),
    );
    return () => {
      live = false;
    };
  }, [round]);

  useEffect(() => onTestDisk((d) => setExtra((x) => [...x.filter((y) => y.path !== d.path), d])), []);

  // A test disk the system lists already keeps the system's entry: its real size, name and
  // volumes are what the health check, the destination's room and the reports go by.
  const list = disks === null ? [] : [...disks, ...extra.filter((x) => !disks.some((d) => d.path === x.path))];
  const disk = list.find((d) => d.path === chosen) ?? null;
  const stop = tabStop(list, (d) => d.path === chosen);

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
      className="disk-screen"
      back={
        disk !== null ? (
          <FooterNote icon={ShieldCheck} ok>
            {msg("disco-so-leitura")}
          </FooterNote>
        ) : (
          <FooterNote icon={Info}>{msg("disco-selecione")}</FooterNote>
        )
      }
      actions={
        <PrimaryButton disabled={disk === null} onClick={next}>
          {msg("disco-verificar")}
        </PrimaryButton>
      }
    >
      <div className="disk-glow" aria-hidden="true" />
      {about !== null && !about.admin ? (
        <div className="erro-box" role="alert">
          <Lock size={16} strokeWidth={2} aria-hidden="true" className="erro-icon" />
          <p>{msg(about.no_password_tool === true ? "disco-sem-pkexec" : "disco-sem-admin")}</p>
        </div>
      ) : null}
      {disks === null ? (
        <p className="muted searching" role="status">
          {msg("disco-procurando")}
        </p>
      ) : list.length === 0 ? (
        <div className="erro-box" role="alert">
          <Unplug size={16} strokeWidth={2} aria-hidden="true" className="erro-icon" />
          <p>{msg("disco-nenhum")}</p>
        </div>
      ) : (
        <div className="disk-grid" role="radiogroup" aria-label={msg("disco-lista")} onKeyDown={radioKeys}>
          {list.map((d) => (
            <DiskCard
              key={d.path}
              disk={d}
              selected={d.path === chosen}
              focusable={d === stop}
              onSelect={() => setChosen(d.path)}
            />
          ))}
        </div>
      )}
      <p className="disk-help muted">
        <Info size={14} strokeWidth={2} aria-hidden="true" />
        <span>{msg("disco-nao-achou")}</span>
        <button type="button" className="link" onClick={() => setRound((r) => r + 1)}>
          <RefreshCw size={13} strokeWidth={2} aria-hidden="true" />
          {msg("disco-atualizar")}
        </button>
        <span aria-hidden="true">·</span>
        <button type="button" className="link" onClick={() => void pickImage()}>
          <FileImage size={13} strokeWidth={2} aria-hidden="true" />
          {msg("disco-ja-tenho-imagem")}
        </button>
      </p>
      {disk?.system ? (
        <NoteBox icon={TriangleAlert} tone="warn">
          {msg("disco-sistema-aviso")}
        </NoteBox>
      ) : null}
      <ul className="promises">
        <li>
          <ShieldCheck size={18} strokeWidth={2} aria-hidden="true" />
          <span>
            <b>{msg("promessa-leitura")}</b>
            <span>{msg("promessa-leitura-d")}</span>
          </span>
        </li>
        <li>
          <Eye size={18} strokeWidth={2} aria-hidden="true" />
          <span>
            <b>{msg("promessa-ver")}</b>
            <span>{msg("promessa-ver-d")}</span>
          </span>
        </li>
        <li>
          <RefreshCw size={18} strokeWidth={2} aria-hidden="true" />
          <span>
            <b>{msg("promessa-pausar")}</b>
            <span>{msg("promessa-pausar-d")}</span>
          </span>
        </li>
      </ul>
    </Screen>
  );
}
