import { afterEach, describe, expect, it, vi } from 'vitest';

// Catalogues made for the test: one that lacks a message, one that is partly broken.
vi.mock('./catalogues', () => ({
  catalogueSource: (code: string) =>
    ({
      'pt-BR': 'a = A pt\r\nb = B pt { $n }\r\nc = C pt\r\n',
      en: 'a = A en\r\nc = { $n ->\r\n  [one] no default\r\n}\r\nd = D en\r\n',
    })[code],
}));

const { msg, setLanguage } = await import('./runtime');

describe('a message missing in the current language', () => {
  afterEach(() => {
    setLanguage('pt-BR', false);
    vi.restoreAllMocks();
  });

  it('comes from pt-BR, then falls back to its id; a broken catalogue keeps its other messages', () => {
    const console = vi.spyOn(globalThis.console, 'error').mockImplementation(() => {});
    setLanguage('en', false);
    expect(msg('a')).toBe('A en');
    expect(msg('d')).toBe('D en');
    expect(msg('b', { n: 2 })).toBe('B pt \u20682\u2069');
    expect(msg('c')).toBe('C pt');
    expect(msg('zz')).toBe('zz');
    expect(console).toHaveBeenCalledWith('locales/en/telas.ftl', 'could not read: c');
    setLanguage('ja', false);
    expect(msg('a')).toBe('A pt');
  });
});
