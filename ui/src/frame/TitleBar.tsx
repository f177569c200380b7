import { Languages, Moon, Sun } from "lucide-react";
import { backendApi } from "../backend/api";
import { DRAG_REGION_ATTR } from "../backend/bridge";
import { LANGUAGES, msg, setLanguage, useLanguage } from "../i18n";
import type { Theme } from "../state/theme";
import logo from "../assets/logo.png";

const drag = { [DRAG_REGION_ATTR]: "" };

interface Props {
  effective: Theme;
  onToggleTheme: () => void;
}

export function TitleBar({ effective, onToggleTheme }: Props) {
  const lang = useLanguage();
  return (
    <header className="titlebar" {...drag}>
      <div className="lockup" {...drag}>
        <img src={logo} alt="" width={25} height={20} draggable={false} />
        <span className="wordmark" aria-label="Dunmarrow">
          <b>Dun</b>
          <span>marrow</span>
        </span>
      </div>
      <div className="tb-spacer" {...drag} />
      <div className="tb-actions" {...drag}>
        <label className="tb-lang" title={msg("tb-idioma")}>
          <Languages size={15} strokeWidth={2} aria-hidden="true" />
          <select
            value={lang}
            aria-label={msg("tb-idioma")}
            onChange={(e) => setLanguage(e.target.value, true)}
          >
            {LANGUAGES.map((l) => (
              <option key={l.code} value={l.code} lang={l.code} dir={l.dir}>
                {l.name}
              </option>
            ))}
          </select>
        </label>
        <button
          type="button"
          className="tb-icon"
          title={msg("tb-tema")}
          aria-label={msg("tb-tema")}
          onClick={onToggleTheme}
        >
          {effective === "dark" ? (
            <Sun size={15} strokeWidth={2} aria-hidden="true" />
          ) : (
            <Moon size={15} strokeWidth={2} aria-hidden="true" />
          )}
        </button>
      </div>
      <div className="win-buttons">
        <button
          type="button"
          className="win-btn"
          title={msg("tb-minimizar")}
          aria-label={msg("tb-minimizar")}
          onClick={() => void backendApi.windowAction("minimize")}
        >
          <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden="true">
            <path d="M0 5.5h10" />
          </svg>
        </button>
        <button
          type="button"
          className="win-btn"
          title={msg("tb-maximizar")}
          aria-label={msg("tb-maximizar")}
          onClick={() => void backendApi.windowAction("maximize")}
        >
          <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden="true">
            <rect x=".5" y=".5" width="9" height="9" />
          </svg>
        </button>
        <button
          type="button"
          className="win-btn win-close"
          title={msg("tb-fechar")}
          aria-label={msg("tb-fechar")}
          onClick={() => void backendApi.windowAction("close")}
        >
          <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden="true">
            <path d="M.5.5l9 9M9.5.5l-9 9" />
          </svg>
        </button>
      </div>
    </header>
  );
}
