import "@fontsource/inter/400.css";
import "@fontsource/inter/500.css";
import "@fontsource/inter/600.css";
import "@fontsource/inter/700.css";
import "@fontsource/montserrat/300.css";
import "@fontsource/montserrat/500.css";
import "@fontsource/ibm-plex-sans-arabic/arabic-400.css";
import "@fontsource/ibm-plex-sans-arabic/arabic-500.css";
import "@fontsource/ibm-plex-sans-arabic/arabic-600.css";
import "@fontsource/ibm-plex-sans-arabic/arabic-700.css";
import "./styles/tokens.css";
import "./styles/base.css";
import "./styles/controls.css";
import "./styles/frame.css";
import "./styles/screen.css";
import { createRoot } from "react-dom/client";
import { App } from "./App";
import { fontsReady } from "./frame/start";
import { initLanguage } from "./i18n";
import { applyTheme, effectiveTheme, readStoredTheme, systemPrefersDark } from "./state/theme";

// Language and theme are settled before the first render so nothing flips after it.
initLanguage();
applyTheme(document.documentElement, effectiveTheme(readStoredTheme(), systemPrefersDark()));

// No StrictMode: its doubled effects would start every long job twice.
void fontsReady(document.documentElement.lang).then(() => {
  createRoot(document.getElementById("root")!).render(<App />);
});
