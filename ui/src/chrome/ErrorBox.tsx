import { OctagonAlert } from "lucide-react";
import type { PageError } from "../backend/types";
import { msg } from "../i18n";

/** The text of an error: its message, and in technical mode the detail in parentheses. */
export function errorText(error: PageError, tech: boolean): string {
  const text = msg("erro-" + error.code);
  // An error object is taken as the backend sent it, so its detail may be missing.
  const detail = error.detail === undefined || error.detail === null ? "" : String(error.detail);
  return tech && detail !== "" ? `${text} (${detail})` : text;
}

export function ErrorBox({ error, tech }: { error: PageError | null; tech: boolean }) {
  if (error === null) return null;
  return (
    <div className="erro-box" role="alert">
      <OctagonAlert size={16} strokeWidth={2} aria-hidden="true" className="erro-icon" />
      <p>{errorText(error, tech)}</p>
    </div>
  );
}
