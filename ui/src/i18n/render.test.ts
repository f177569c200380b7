// @vitest-environment jsdom
import { afterAll, describe, expect, it } from 'vitest';
import { act, createElement, memo } from 'react';
import { createRoot } from 'react-dom/client';
import { msg, setLanguage, useLanguage } from './index';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

// A memoised leaf that gets no props from above: only the hook can make it render again.
const Label = memo(function Label({ id }: { id: string }) {
  useLanguage();
  return createElement('span', { 'data-id': id }, msg(id));
});

describe('switching the language at run time', () => {
  afterAll(() => setLanguage('pt-BR', false));

  it('renders every text again in the new language', async () => {
    setLanguage('pt-BR', false);
    const host = document.createElement('div');
    const root = createRoot(host);
    await act(async () => {
      root.render(createElement('div', null, createElement(Label, { id: 'voltar' }), createElement(Label, { id: 'continuar' })));
    });
    expect(host.textContent).toBe('VoltarContinuar');
    await act(async () => setLanguage('en', true));
    expect(host.textContent).toBe('BackContinue');
    expect(document.documentElement.lang).toBe('en');
    expect(localStorage.getItem('lang')).toBe('en');
    await act(async () => setLanguage('ar', false));
    expect(document.documentElement.dir).toBe('rtl');
    await act(async () => root.unmount());
  });
});
