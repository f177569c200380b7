// Light and dark: a theme the user set is kept between runs; without one the page follows
// the system and stores nothing.
export type Theme = "light" | "dark";

export function readStoredTheme(): Theme | null {
  try {
    const v = localStorage.getItem("theme");
    return v === "light" || v === "dark" ? v : null;
  } catch {
    return null;
  }
}

export function storeTheme(theme: Theme | null): void {
  if (theme === null) return;
  try {
    localStorage.setItem("theme", theme);
  } catch {
    // Storage that cannot be written keeps the theme for this run only.
  }
}

export function effectiveTheme(theme: Theme | null, systemDark: boolean): Theme {
  return theme === "dark" || (theme === null && systemDark) ? "dark" : "light";
}

/** What the theme button sets: the opposite of what is shown. */
export function toggledTheme(theme: Theme | null, systemDark: boolean): Theme {
  return effectiveTheme(theme, systemDark) === "dark" ? "light" : "dark";
}

export function applyTheme(root: HTMLElement, effective: Theme): void {
  root.classList.toggle("dark", effective === "dark");
  root.classList.toggle("light", effective !== "dark");
}

export function systemPrefersDark(): boolean {
  return typeof window.matchMedia === "function" && window.matchMedia("(prefers-color-scheme: dark)").matches;
}
