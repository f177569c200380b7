/// <reference types="vite/client" />
import type { LanguageCode } from './languages';

// Every catalogue is compiled into the page; a bundle is built from its text on first use.
const files = import.meta.glob('../../locales/*/telas.ftl', {
  query: '?raw',
  import: 'default',
  eager: true,
}) as Record<string, string>;

const sources = new Map<string, string>();
for (const [path, text] of Object.entries(files)) {
  const match = /\/locales\/([^/]+)\/telas\.ftl$/.exec(path);
  if (match) sources.set(match[1], text);
}

export function catalogueSource(code: LanguageCode): string | undefined {
  return sources.get(code);
}
