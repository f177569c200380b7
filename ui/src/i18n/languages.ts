export type LanguageCode = 'pt-BR' | 'pt-PT' | 'en' | 'es' | 'fr' | 'de' | 'it' | 'ja' | 'ar';

export interface Language {
  /** The code stored in `lang` and set on the document. */
  code: LanguageCode;
  /** The language's own name, as the title bar's select shows it. */
  name: string;
  /** The locale numbers, dates and plurals are formatted in. */
  locale: string;
  dir: 'ltr' | 'rtl';
}

/** The interface languages, in the order of the title bar's select. */
export const LANGUAGES: readonly Language[] = Object.freeze([
  { code: 'pt-BR', name: 'Português (Brasil)', locale: 'pt-BR', dir: 'ltr' },
  { code: 'pt-PT', name: 'Português (Portugal)', locale: 'pt-PT', dir: 'ltr' },
  { code: 'en', name: 'English', locale: 'en-US', dir: 'ltr' },
  { code: 'es', name: 'Español', locale: 'es', dir: 'ltr' },
  { code: 'fr', name: 'Français', locale: 'fr', dir: 'ltr' },
  { code: 'de', name: 'Deutsch', locale: 'de', dir: 'ltr' },
  { code: 'it', name: 'Italiano', locale: 'it', dir: 'ltr' },
  { code: 'ja', name: '日本語', locale: 'ja', dir: 'ltr' },
  // Latin digits: the figures of sizes and counts stay readable next to file names and paths.
  { code: 'ar', name: 'العربية', locale: 'ar-u-nu-latn', dir: 'rtl' },
] as Language[]);

export const DEFAULT_LANGUAGE: LanguageCode = 'pt-BR';

const BY_CODE = new Map<string, Language>(LANGUAGES.map((l) => [l.code, l]));

export function languageInfo(code: string): Language | undefined {
  return BY_CODE.get(code);
}

// Portuguese as written in Portugal and in the African and Asian countries that follow its norm.
const EUROPEAN_PT_REGIONS = new Set(['pt', 'ao', 'mz', 'cv', 'gw', 'st', 'tl']);
const PLAIN_CODES = new Set(['en', 'es', 'fr', 'de', 'it', 'ja', 'ar']);

/** Maps any language tag (a browser's, a stored one) to one of the interface languages. */
export function normaliseLanguage(tag: string | null | undefined): LanguageCode {
  const parts = String(tag ?? '')
    .trim()
    .replace('_', '-')
    .toLowerCase()
    .split('-');
  const language = parts[0] ?? '';
  const region = parts[1] ?? '';
  if (language === 'pt') return EUROPEAN_PT_REGIONS.has(region) ? 'pt-PT' : 'pt-BR';
  if (PLAIN_CODES.has(language)) return language as LanguageCode;
  if (language !== '') return 'en';
  return DEFAULT_LANGUAGE;
}
