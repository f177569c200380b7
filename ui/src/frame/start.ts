import { normaliseLanguage, setLanguage } from "../i18n";

/** The language at start: the stored choice, else the browser's; nothing is written. */
export function startLanguage(): void {
  let stored = "";
  try {
    stored = localStorage.getItem("lang") ?? "";
  } catch {
    stored = "";
  }
  setLanguage(normaliseLanguage(stored !== "" ? stored : (navigator.language ?? "")), false);
}
