import { CircleCheck, Download } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { backendApi, toError } from "../../backend/api";
import type { PageError } from "../../backend/types";
import { BackButton, PrimaryButton } from "../../chrome/Buttons";
import { ErrorBox } from "../../chrome/ErrorBox";
import { Screen } from "../../chrome/Screen";
import { NoteBox } from "../../components/NoteBox";
import { OpenFailure, useOpener } from "../../components/OpenFailure";
import { dateStamp, msg, safeName } from "../../i18n";
import type { ScreenProps } from "../types";
import { diagnosisReport } from "./report";
import "./lab.css";

export function LabScreen({ state, go, tech }: ScreenProps) {
  const [saved, setSaved] = useState<string | null>(null);
  const opener = useOpener();
  const [error, setError] = useState<PageError | null>(null);
  const [busy, setBusy] = useState(false);
  const live = useRef(true);
  const note = useRef<HTMLDivElement>(null);
  // The confirmation sits under the steps: bring it into view once the file is written.
  useEffect(() => {
    if (saved !== null) note.current?.scrollIntoView({ block: "nearest", behavior: "smooth" });
  }, [saved]);
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);
  const { disk, health } = state;

  const save = async () => {
    if (disk === null || health === null) return;
    const folder = await backendApi.pickFolder(msg("lab-salvar-titulo"));
    if (folder === null) return;
    setBusy(true);
    setError(null);
    try {
      // Writing onto the failing disk would wear it further and could overwrite the very
      // files the lab is asked to rescue: the folder is checked before anything is written.
      // A folder no listed volume holds (a network share, some removable media) cannot be on
      // the disk being diagnosed, which is listed: the report is written there all the same.
      const target = await backendApi.freeSpace(folder, disk.path).catch((e: unknown) => {
        if (toError(e).code === "not-found") return null;
        throw e;
      });
      if (target !== null && target.on_source) {
        setError({ code: "destination-on-source", detail: folder });
        return;
      }
      const name = msg("lab-arquivo") + " - " + safeName(disk.name) + " " + dateStamp();
      const path = await backendApi.writeReport(folder, name, diagnosisReport(disk, health));
      if (live.current) setSaved(path);
    } catch (e) {
      if (live.current) setError(toError(e));
    } finally {
      if (live.current) setBusy(false);
    }
  };

  const steps = [1, 2, 3, 4];
  return (
    <Screen
      step={1}
      title={msg("lab-titulo")}
      lead={msg("lab-lead")}
      back={<BackButton onClick={() => go("alert")} />}
      actions={
        <PrimaryButton icon={Download} disabled={busy || disk === null || health === null} onClick={() => void save()}>
          {msg("lab-salvar")}
        </PrimaryButton>
      }
    >
      <ol className="card lab-steps">
        {steps.map((n) => (
          <li key={n}>
            <span className="lab-num num" aria-hidden="true">
              {n}
            </span>
            <span className="lab-step-text">
              <b>{msg(`lab-passo-${n}`)}</b>
              <span className="muted">{msg(`lab-passo-${n}-d`)}</span>
            </span>
          </li>
        ))}
      </ol>
      <section className="card lab-questions" aria-labelledby="lab-q">
        <h2 id="lab-q" className="card-title">
          {msg("lab-perguntas")}
        </h2>
        <ul className="pills">
          {steps.map((n) => (
            <li key={n} className="pill">
              {msg(`lab-pergunta-${n}`)}
            </li>
          ))}
        </ul>
      </section>
      {saved !== null ? (
        <div ref={note}>
          <NoteBox icon={CircleCheck} tone="ok" className="lab-saved">
            {msg("lab-salvo")}{" "}
            <button type="button" className="link mono ltr path-link" onClick={() => opener.open(saved, true)}>
              {saved}
            </button>
          </NoteBox>
        </div>
      ) : null}
      <OpenFailure failure={opener.failure} tech={tech} />
      <ErrorBox error={error} tech={tech} refused="folder" />
    </Screen>
  );
}
