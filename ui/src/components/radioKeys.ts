import type { KeyboardEvent } from "react";

/**
 * Arrow keys inside a group of role="radio" buttons, as a native radio group behaves: the
 * next or previous enabled one (mirrored in right-to-left text) is focused and chosen; Home
 * and End go to the ends. Disabled rows are skipped.
 */
export function radioKeys(e: KeyboardEvent<HTMLElement>): void {
  const group = e.currentTarget;
  const items = Array.from(group.querySelectorAll<HTMLElement>('[role="radio"]')).filter(
    (el) => el.getAttribute("aria-disabled") !== "true",
  );
  if (items.length === 0) return;
  const rtl = getComputedStyle(group).direction === "rtl";
  const at = items.indexOf(document.activeElement as HTMLElement);
  let to: number;
  switch (e.key) {
    case "ArrowDown":
      to = at + 1;
      break;
    case "ArrowUp":
      to = at - 1;
      break;
    case "ArrowRight":
      to = rtl ? at - 1 : at + 1;
      break;
    case "ArrowLeft":
      to = rtl ? at + 1 : at - 1;
      break;
    case "Home":
      to = 0;
      break;
    case "End":
      to = items.length - 1;
      break;
    default:
      return;
  }
  e.preventDefault();
  const next = items[(to + items.length) % items.length];
  next.focus();
  next.click();
}

/** Which item of a radio group takes the Tab stop: the checked one, else the first enabled. */
export function tabStop<T>(items: T[], checked: (t: T) => boolean, enabled: (t: T) => boolean = () => true): T | null {
  return items.find((t) => checked(t) && enabled(t)) ?? items.find(enabled) ?? null;
}
