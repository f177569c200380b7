// Opening a folder or a file, or showing a file in its folder, is the desktop's work; when it
// fails the screen says so and where the thing is, so the user can find it another way.
import { OctagonAlert } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { backendApi, toError } from "../backend/api";
import type { PageError } from "../backend/types";
import { msg } from "../i18n";
import { PathText } from "./PathText";

export interface OpenFailed {
  path: string;
  error: PageError;
}

/** `open(path)` asks the desktop to open it, `open(path, true)` to show it in its folder; a refusal lands in `failure`. */
export function useOpener() {
  const [failure, setFailure] = useState<OpenFailed | null>(null);
  const live = useRef(true);
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);
  const open = (path: string, show = false) => {
    setFailure(null);
    (show ? backendApi.showPath(path) : backendApi.openPath(path)).then(
      () => undefined,
      (e: unknown) => {
        if (live.current) setFailure({ path, error: toError(e) });
      },
    );
  };
  return { failure, open };
}

export function OpenFailure({ failure, tech }: { failure: OpenFailed | null; tech: boolean }) {
  if (failure === null) return null;
  const detail = failure.error.detail === undefined || failure.error.detail === null ? "" : String(failure.error.detail);
  return (
    <div className="erro-box open-failure" role="alert">
      <OctagonAlert size={16} strokeWidth={2} aria-hidden="true" className="erro-icon" />
      <p>
        {msg("abrir-falhou")} <PathText path={failure.path} className="mono" />
        {tech && detail !== "" ? <span className="mono"> ({detail})</span> : null}
      </p>
    </div>
  );
}
