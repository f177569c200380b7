import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { backendApi } from "./backend/api";
import type { AboutInfo } from "./backend/types";
import { StepsRail } from "./frame/StepsRail";
import { TitleBar } from "./frame/TitleBar";
import { useLanguage } from "./i18n";
import { SCREENS } from "./screens";
import {
  mergeRecovery,
  newRecoveryState,
  type MergeGuard,
  type RecoveryPatch,
  type RecoveryState,
} from "./state/recovery";
import { canSwitch, type ScreenId } from "./state/screens";
import {
  applyTheme,
  effectiveTheme,
  readStoredTheme,
  storeTheme,
  systemPrefersDark,
  toggledTheme,
  type Theme,
} from "./state/theme";

function useSystemDark(): boolean {
  const [dark, setDark] = useState(systemPrefersDark);
  useEffect(() => {
    if (typeof window.matchMedia !== "function") return;
    const mq = window.matchMedia("(prefers-color-scheme: dark)");
    const on = () => setDark(mq.matches);
    mq.addEventListener("change", on);
    return () => mq.removeEventListener("change", on);
  }, []);
  return dark;
}

export function App() {
  useLanguage(); // every text follows the language picked in the title bar
  const [screen, setScreen] = useState<ScreenId>("disk");
  const [state, setState] = useState<RecoveryState>(() => newRecoveryState());
  const [tech, setTech] = useState(false);
  const [theme, setTheme] = useState<Theme | null>(readStoredTheme);
  const [about, setAbout] = useState<AboutInfo | null>(null);
  const systemDark = useSystemDark();
  const effective = effectiveTheme(theme, systemDark);

  const screenRef = useRef(screen);
  screenRef.current = screen;

  // A new screen takes the focus to its title, so keyboards and screen readers start there;
  // the first screen leaves the focus where the window put it.
  const shown = useRef(screen);
  useEffect(() => {
    if (shown.current === screen) return;
    shown.current = screen;
    document.getElementById("screen-title")?.focus({ preventScroll: true });
  }, [screen]);

  useEffect(() => {
    applyTheme(document.documentElement, effective);
  }, [effective]);

  useEffect(() => {
    storeTheme(theme);
  }, [theme]);

  useEffect(() => {
    document.body.classList.toggle("tech", tech);
  }, [tech]);

  useEffect(() => {
    let live = true;
    backendApi.about().then(
      (a) => live && setAbout(a),
      () => undefined, // without an answer the version stays empty
    );
    return () => {
      live = false;
    };
  }, []);

  const merge = useCallback(
    (patch: RecoveryPatch, guard?: MergeGuard) => setState((s) => mergeRecovery(s, patch, guard)),
    [],
  );

  const restart = useCallback(() => {
    setState(newRecoveryState());
    setScreen("disk");
  }, []);

  // Each screen gets a switch bound to itself, so a reply that lands after its screen
  // went away cannot move the user somewhere else.
  const go = useMemo(() => {
    const from = screen;
    return (to: ScreenId) => {
      if (screenRef.current !== from || !canSwitch(from, to)) return;
      setScreen(to);
    };
  }, [screen]);

  const Current = SCREENS[screen];
  return (
    <div className="app">
      <TitleBar effective={effective} onToggleTheme={() => setTheme((t) => toggledTheme(t, systemDark))} />
      <div className="frame">
        <StepsRail screen={screen} state={state} tech={tech} onTech={setTech} about={about} />
        <main className="stage" key={screen}>
          <Current state={state} merge={merge} go={go} tech={tech} about={about} restart={restart} />
        </main>
      </div>
    </div>
  );
}
