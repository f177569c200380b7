/**
 * Waits until the faces the frame shows at once are loaded, so the first picture is drawn
 * in its own type (the files are local, so this is a matter of milliseconds), but never
 * longer than maxMs.
 */
export function fontsReady(lang: string, maxMs = 400): Promise<void> {
  const fonts = typeof document !== "undefined" ? document.fonts : undefined;
  if (!fonts || typeof fonts.load !== "function") return Promise.resolve();
  const faces = ["400 14px Inter", "500 14px Inter", "600 14px Inter", "300 11.5px Montserrat", "500 11.5px Montserrat"];
  const loads = faces.map((f) => fonts.load(f, "Aa"));
  if (lang === "ar") {
    for (const w of [400, 500, 600]) loads.push(fonts.load(`${w} 14px "IBM Plex Sans Arabic"`, "\u0627\u0644"));
  }
  const all = Promise.all(loads).then(
    () => undefined,
    () => undefined,
  );
  return Promise.race([all, new Promise<void>((r) => setTimeout(r, maxMs))]);
}
