import { OctagonAlert } from "lucide-react";
import type { PageError } from "../backend/types";
import { msg } from "../i18n";

/**
 * What the system refused when a command fails as "access-denied": reading a disk (which needs
 * administrator rights), writing in a folder the user picked, or reading an image file. The
 * advice differs: opening Dunmarrow again as administrator only helps with a disk.
 */
export type Refused = "disk" | "folder" | "image";

const ACCESS_DENIED: Readonly<Record<Refused, string>> = {
  disk: "erro-access-denied",
  folder: "erro-access-denied-pasta",
  image: "erro-access-denied-imagem",
};

/** The message id of an error, by what the command was refused on. */
export function errorId(error: PageError, refused: Refused = "disk"): string {
  return error.code === "access-denied" ? ACCESS_DENIED[refused] : "erro-" + error.code;
}

/** The text of an error: its message, and in technical mode the detail in parentheses. */
export function errorText(error: PageError, tech: boolean, refused: Refused = "disk"): string {
  const text = msg(errorId(error, refused));
  // An error object is taken as the backend sent it, so its detail may be missing.
  const detail = error.detail === undefined || error.detail === null ? "" : String(error.detail);
  return tech && detail !== "" ? `${text} (${detail})` : text;
}

export function ErrorBox({ error, tech, refused }: { error: PageError | null; tech: boolean; refused?: Refused }) {
  if (error === null) return null;
  return (
    <div className="erro-box" role="alert">
      <OctagonAlert size={16} strokeWidth={2} aria-hidden="true" className="erro-icon" />
      <p>{errorText(error, tech, refused)}</p>
    </div>
  );
}
