import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  LANGUAGES,
  currentLanguage,
  currentLocale,
  initLanguage,
  msg,
  normaliseLanguage,
  setLanguage,
  subscribeLanguage,
} from './index';

describe('normaliseLanguage', () => {
  const CASES: [string | null, string][] = [
    ['pt_AO', 'pt-PT'], ['PT', 'pt-BR'], ['pt-br', 'pt-BR'], ['pt-Latn-PT', 'pt-BR'], ['pt', 'pt-BR'],
    ['PT-pt', 'pt-PT'], ['pt-MZ', 'pt-PT'], ['pt-TL', 'pt-PT'], ['pt-US', 'pt-BR'], ['en-GB', 'en'],
    ['zh-CN', 'en'], ['', 'pt-BR'], [null, 'pt-BR'], ['   ', 'pt-BR'], ['-', 'pt-BR'], ['  de-AT ', 'de'],
    ['ar-EG', 'ar'], ['ja-JP', 'ja'], ['es-419', 'es'], ['fr_CA', 'fr'], ['it-CH', 'it'], ['en_US_POSIX', 'en'],
    ['x-klingon', 'en'],
  ];
  it.each(CASES)('%j gives %j', (tag, code) => {
    expect(normaliseLanguage(tag)).toBe(code);
  });
});

describe('the language list', () => {
  it('holds the nine languages in the order of the select, Arabic right to left with Latin digits', () => {
    expect(LANGUAGES.map((l) => l.code)).toEqual(['pt-BR', 'pt-PT', 'en', 'es', 'fr', 'de', 'it', 'ja', 'ar']);
    expect(LANGUAGES.map((l) => l.locale)).toEqual(['pt-BR', 'pt-PT', 'en-US', 'es', 'fr', 'de', 'it', 'ja', 'ar-u-nu-latn']);
    expect(LANGUAGES.filter((l) => l.dir === 'rtl').map((l) => l.code)).toEqual(['ar']);
    expect(LANGUAGES.map((l) => l.name)).toEqual([
      'Português (Brasil)', 'Português (Portugal)', 'English', 'Español', 'Français', 'Deutsch', 'Italiano', '日本語', 'العربية',
    ]);
  });
});

describe('choosing the language', () => {
  let stored: Record<string, string>;
  let storage: { getItem: ReturnType<typeof vi.fn>; setItem: ReturnType<typeof vi.fn> };
  const root = { lang: 'pt-BR', dir: 'ltr' };

  beforeEach(() => {
    stored = {};
    storage = {
      getItem: vi.fn((key: string) => (key in stored ? stored[key] : null)),
      setItem: vi.fn((key: string, value: string) => {
        stored[key] = value;
      }),
    };
    vi.stubGlobal('localStorage', storage);
    vi.stubGlobal('navigator', { language: '' });
    vi.stubGlobal('document', { documentElement: root });
    setLanguage('pt-BR', false);
  });
  afterEach(() => {
    setLanguage('pt-BR', false);
    vi.unstubAllGlobals();
  });

  const START: [string | null, string, string][] = [
    ['ar', 'en-US', 'ar'], ['en', 'ja', 'en'], ['', 'de-DE', 'de'], [null, 'pt-PT', 'pt-PT'], [null, 'pt-BR', 'pt-BR'],
    [null, '', 'pt-BR'], [null, 'ko-KR', 'en'], ['xx', 'fr', 'en'], ['pt_AO', 'en', 'pt-PT'],
  ];
  it.each(START)('at start, stored %j and browser %j give %j, and nothing is written', (lang, browser, code) => {
    if (lang !== null) stored.lang = lang;
    vi.stubGlobal('navigator', { language: browser });
    expect(initLanguage()).toBe(code);
    expect(currentLanguage()).toBe(code);
    expect(root.lang).toBe(code);
    expect(root.dir).toBe(code === 'ar' ? 'rtl' : 'ltr');
    expect(storage.setItem).not.toHaveBeenCalled();
  });

  it('at start, a storage that cannot be read gives the browser language', () => {
    vi.stubGlobal('localStorage', {
      getItem: () => {
        throw new Error('denied');
      },
    });
    vi.stubGlobal('navigator', { language: 'it-IT' });
    expect(initLanguage()).toBe('it');
  });

  it('at start, without a browser language object, falls back to pt-BR', () => {
    vi.stubGlobal('navigator', undefined);
    expect(initLanguage()).toBe('pt-BR');
  });

  it('the select writes its choice; a storage that cannot be written is ignored', () => {
    setLanguage('es', true);
    expect(stored.lang).toBe('es');
    expect(currentLocale()).toBe('es');
    vi.stubGlobal('localStorage', {
      setItem: () => {
        throw new Error('full');
      },
    });
    expect(() => setLanguage('ja', true)).not.toThrow();
    expect(currentLanguage()).toBe('ja');
  });

  it('sets the direction and language of the document', () => {
    setLanguage('ar', false);
    expect(root).toEqual({ lang: 'ar', dir: 'rtl' });
    expect(currentLocale()).toBe('ar-u-nu-latn');
    setLanguage('en', false);
    expect(root).toEqual({ lang: 'en', dir: 'ltr' });
    expect(currentLocale()).toBe('en-US');
  });

  it('tells subscribers of every change, once, until they leave', () => {
    const seen: string[] = [];
    const stop = subscribeLanguage(() => seen.push(currentLanguage()));
    setLanguage('de', false);
    setLanguage('de', true);
    setLanguage('en', false);
    stop();
    setLanguage('fr', false);
    expect(seen).toEqual(['de', 'en']);
  });

  it('takes a tag that is not a code as the language it names', () => {
    setLanguage('en-GB', false);
    expect(currentLanguage()).toBe('en');
  });
});

describe('msg', () => {
  afterEach(() => setLanguage('pt-BR', false));

  it('formats in the current language and gives an unknown id back as it is', () => {
    setLanguage('en', false);
    expect(msg('voltar')).toBe('Back');
    expect(msg('passo', { n: 3 }).replace(/[\u2068\u2069]/g, '')).toBe('Step 3 of 7');
    expect(msg('erro-whatever')).toBe('erro-whatever');
    setLanguage('pt-BR', false);
    expect(msg('voltar')).toBe('Voltar');
    expect(msg('arquivos-n', { n: 1000001 }).replace(/[\u2068\u2069]/g, '')).toBe('1.000.001 arquivos');
  });

  it('wraps placeables in isolation marks', () => {
    setLanguage('en', false);
    expect(msg('disco-usados', { tamanho: '\u20661 GB\u2069' })).toBe('\u2068\u20661 GB\u2069\u2069 used');
  });
});
