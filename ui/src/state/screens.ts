// Which screen the frame shows, which step of the rail it belongs to, and the only switches
// between screens that the page makes.
import type { RecoveryState } from "./recovery";

export type ScreenId =
  | "disk"
  | "health"
  | "alert"
  | "lab"
  | "dest"
  | "copy"
  | "analysis"
  | "files"
  | "saveDest"
  | "saving"
  | "report";

export const SCREEN_STEP: Readonly<Record<ScreenId, number>> = {
  disk: 0,
  health: 1,
  alert: 1,
  lab: 1,
  dest: 2,
  copy: 2,
  analysis: 3,
  files: 4,
  saveDest: 5,
  saving: 5,
  report: 6,
};

export function screenStep(id: ScreenId): number {
  return SCREEN_STEP[id];
}

/** The rail's steps in order; a step's name is the message "etapa-" + its id. */
export const STEP_IDS = ["disco", "saude", "copia", "analise", "arquivos", "salvar", "relatorio"] as const;
export type StepId = (typeof STEP_IDS)[number];

/** What moves the user from one screen to another. */
export type ScreenEvent =
  | "primary"
  | "back"
  | "cancel"
  | "image-picked"
  | "lab"
  | "continue-fragile"
  | "copy-completed"
  | "copy-stopped-for-lab"
  | "view-files"
  | "save"
  | "save-done"
  | "restart";

export interface Transition {
  from: ScreenId;
  to: ScreenId;
  on: ScreenEvent;
  /** Holds when the switch applies; absent means always. */
  when?: (s: RecoveryState) => boolean;
}

const failing = (s: RecoveryState) => s.health?.verdict === "failing";

export const TRANSITIONS: readonly Transition[] = [
  { from: "disk", to: "health", on: "primary", when: (s) => s.disk !== null },
  { from: "disk", to: "analysis", on: "image-picked", when: (s) => s.image !== null },
  { from: "health", to: "disk", on: "back" },
  { from: "health", to: "disk", on: "cancel" },
  { from: "health", to: "alert", on: "primary", when: (s) => failing(s) && s.health?.lost !== true },
  {
    from: "health",
    to: "dest",
    on: "primary",
    when: (s) => s.health?.verdict === "healthy" || s.health?.verdict === "slow",
  },
  { from: "alert", to: "lab", on: "lab" },
  { from: "alert", to: "dest", on: "continue-fragile" },
  { from: "alert", to: "health", on: "back" },
  { from: "lab", to: "alert", on: "back" },
  { from: "dest", to: "alert", on: "back", when: failing },
  { from: "dest", to: "health", on: "back", when: (s) => !failing(s) },
  { from: "dest", to: "copy", on: "primary", when: (s) => s.image !== null },
  { from: "copy", to: "analysis", on: "copy-completed" },
  { from: "copy", to: "lab", on: "copy-stopped-for-lab" },
  { from: "copy", to: "dest", on: "back" },
  { from: "analysis", to: "disk", on: "back" },
  { from: "analysis", to: "files", on: "view-files" },
  { from: "files", to: "analysis", on: "back" },
  { from: "files", to: "saveDest", on: "save" },
  { from: "saveDest", to: "files", on: "back" },
  { from: "saveDest", to: "saving", on: "primary" },
  { from: "saving", to: "report", on: "save-done" },
  { from: "saving", to: "saveDest", on: "back" },
  { from: "report", to: "disk", on: "restart" },
];

/** The screen an event leads to from a screen, or null when it leads nowhere. */
export function nextScreen(from: ScreenId, on: ScreenEvent, state: RecoveryState): ScreenId | null {
  const t = TRANSITIONS.find((x) => x.from === from && x.on === on && (x.when?.(state) ?? true));
  return t ? t.to : null;
}

/** Whether the table has any switch from one screen to the other. */
export function canSwitch(from: ScreenId, to: ScreenId): boolean {
  return TRANSITIONS.some((t) => t.from === from && t.to === to);
}
