import { OctagonAlert } from "lucide-react";
import type { PageError } from "../backend/types";
import { msg } from "../i18n";

/** The text of an error: its message, and in technical mode the detail in parentheses. */
export function errorText(error: PageError, tech: boolean): string {
  const text = msg("erro-" + error.code);
  return tech && error.detail !== "" ? `${text} (${error.detail})` : text;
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
