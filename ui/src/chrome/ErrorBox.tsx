import { OctagonAlert } from "lucide-react";
import type { AboutInfo, PageError } from "../backend/types";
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

/**
 * The message id of an error, by what the command was refused on. A disk refused where the
 * password tool is missing cannot be read by opening Dunmarrow again: the package is named.
 */
export function errorId(error: PageError, refused: Refused = "disk", noPasswordTool = false): string {
  if (error.code !== "access-denied") return "erro-" + error.code;
  return refused === "disk" && noPasswordTool ? "erro-sem-pkexec" : ACCESS_DENIED[refused];
}

/** The text of an error: its message, and in technical mode the detail in parentheses. */
export function errorText(error: PageError, tech: boolean, refused: Refused = "disk", noPasswordTool = false): string {
  const text = msg(errorId(error, refused, noPasswordTool));
  // An error object is taken as the backend sent it, so its detail may be missing.
  const detail = error.detail === undefined || error.detail === null ? "" : String(error.detail);
  return tech && detail !== "" ? `${text} (${detail})` : text;
}

export function ErrorBox({
  error,
  tech,
  refused,
  about,
}: {
  error: PageError | null;
  tech: boolean;
  refused?: Refused;
  /** The `about` reply: whether the password tool is missing. */
  about?: AboutInfo | null;
}) {
  if (error === null) return null;
  return (
    <div className="erro-box" role="alert">
      <OctagonAlert size={16} strokeWidth={2} aria-hidden="true" className="erro-icon" />
      <p>{errorText(error, tech, refused, about?.no_password_tool === true)}</p>
    </div>
  );
}
