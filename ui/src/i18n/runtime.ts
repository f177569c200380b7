import { FluentBundle, FluentResource, type FluentVariable } from '@fluent/bundle';
import { catalogueSource } from './catalogues';
import { DEFAULT_LANGUAGE, languageInfo, normaliseLanguage, type LanguageCode } from './languages';
import messageData from './messages.json';
import { breakPhrases } from './phrases';

export type MessageVars = Record<string, string | number>;

let current: LanguageCode = DEFAULT_LANGUAGE;
const listeners = new Set<() => void>();
const bundles = new Map<LanguageCode, FluentBundle>();
// Names that reach the disk must not gain the line-break hints Japanese texts get on screen.
const FILE_NAMES = new Set<string>(messageData.fileNames);

function report(label: string, problem: string): void {
  if (typeof console !== 'undefined') console.error(label, problem);
}

// The message runtime skips what it cannot read without saying so; naming the entries it
// dropped is what lets a broken catalogue be found from the console.
function reportSkipped(code: LanguageCode, source: string, resource: FluentResource): void {
  const read = new Set(resource.body.map((entry) => entry.id));
  const declared = [...source.matchAll(/^(-?[a-zA-Z][\w-]*)[ \t]*=/gm)].map((m) => m[1]);
  const dropped = declared.filter((id) => !read.has(id));
  if (dropped.length > 0) report(`locales/${code}/telas.ftl`, `could not read: ${dropped.join(', ')}`);
}

function bundleFor(code: LanguageCode): FluentBundle | undefined {
  const built = bundles.get(code);
  if (built) return built;
  const source = catalogueSource(code);
  const info = languageInfo(code);
  if (source === undefined || info === undefined) return undefined;
  const bundle = new FluentBundle(info.locale);
  const resource = new FluentResource(source);
  reportSkipped(code, source, resource);
  for (const error of bundle.addResource(resource)) report(`locales/${code}/telas.ftl`, String(error));
  bundles.set(code, bundle);
  return bundle;
}

/** The text of a message in the current language, else in pt-BR, else the id itself. */
export function msg(id: string, vars?: MessageVars): string {
  const order: LanguageCode[] = current === DEFAULT_LANGUAGE ? [current] : [current, DEFAULT_LANGUAGE];
  for (const code of order) {
    const bundle = bundleFor(code);
    const message = bundle?.getMessage(id);
    if (bundle && message?.value) {
      const errors: Error[] = [];
      const text = bundle.formatPattern(message.value, vars as Record<string, FluentVariable> | undefined, errors);
      for (const error of errors) report(`locales/${code}/telas.ftl`, `${id}: ${error.message}`);
      return code === 'ja' && !FILE_NAMES.has(id) ? breakPhrases(text) : text;
    }
  }
  return id;
}

export function currentLanguage(): LanguageCode {
  return current;
}

export function currentLocale(): string {
  return languageInfo(current)?.locale ?? 'pt-BR';
}

/** Calls fn after every change of language; returns the function that ends the subscription. */
export function subscribeLanguage(fn: () => void): () => void {
  listeners.add(fn);
  return () => {
    listeners.delete(fn);
  };
}

/** Makes code the interface language, on the document too; persist also remembers it. */
export function setLanguage(code: string, persist: boolean): void {
  const next: LanguageCode = languageInfo(code) ? (code as LanguageCode) : normaliseLanguage(code);
  if (typeof document !== 'undefined' && document.documentElement) {
    document.documentElement.lang = next;
    document.documentElement.dir = languageInfo(next)?.dir ?? 'ltr';
  }
  if (persist) {
    try {
      localStorage.setItem('lang', next);
    } catch {
      // A storage that cannot be written only means the choice is not remembered.
    }
  }
  if (next === current) return;
  current = next;
  for (const fn of [...listeners]) fn();
}

/** Chooses the language at start: the one the user picked before, else the browser's. */
export function initLanguage(): LanguageCode {
  let stored: string | null = null;
  try {
    stored = localStorage.getItem('lang');
  } catch {
    stored = null;
  }
  const browser = typeof navigator !== 'undefined' ? navigator.language || '' : '';
  const code = normaliseLanguage(stored ? stored : browser);
  setLanguage(code, false);
  return code;
}
