import { describe, expect, it } from 'vitest';
import { FluentBundle, FluentResource } from '@fluent/bundle';
import table from '../../../tests/data/file_names.json';
import { messageData, presentCatalogues } from './catalogue-files';

// The engine's sanitize_file_name, rule for rule, on the UTF-8 bytes it sees. The shared table
// below holds it to the engine's own behaviour.
function sanitizeFileName(name: string): string {
  const bad = new Set([...'<>:"/\\|?*'].map((c) => c.charCodeAt(0)));
  let out = [...new TextEncoder().encode(name)].map((b) => (b < 0x20 || bad.has(b) ? 0x5f : b));
  while (out.length > 0 && (out[out.length - 1] === 0x20 || out[out.length - 1] === 0x2e)) out = out.slice(0, -1);
  if (out.length === 0) return '_';
  const dot = out.indexOf(0x2e);
  const stem = String.fromCharCode(...(dot < 0 ? out : out.slice(0, dot)).map((b) => (b >= 0x61 && b <= 0x7a ? b - 32 : b)));
  const reserved =
    (stem.length === 3 || stem.length === 4) &&
    (['CON', 'PRN', 'AUX', 'NUL'].includes(stem) || /^(COM|LPT)[0-9]$/.test(stem));
  const text = new TextDecoder().decode(new Uint8Array(out));
  return reserved ? `_${text}` : text;
}

const ISOLATION = /[\u2066-\u2069]/g;
const RESERVED = /^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9])(\..*)?$/i;

describe('the shared table of file names', () => {
  it.each(table.cases.map((c) => [c.in, c.out]))('%j becomes %j', (input, output) => {
    expect(sanitizeFileName(input)).toBe(output);
  });
});

describe('folder and file names that reach the disk', () => {
  const catalogues = presentCatalogues();

  it.each(catalogues.map((c) => [c.language.code, c] as const))('%s: every one is kept as it is', (_code, c) => {
    const bundle = new FluentBundle(c.language.locale);
    bundle.addResource(new FluentResource(c.text));
    const format = (id: string, vars?: Record<string, string | number>) =>
      bundle.formatPattern(bundle.getMessage(id)!.value!, vars);
    const names: [string, string][] = [];
    for (const id of messageData.fileNames) {
      if (id === 'particao') {
        // The pattern the save sends, and the folder names the engine makes of it.
        const pattern = format(id, { n: '{n}' }).replace(ISOLATION, '');
        expect(pattern.split('{n}')).toHaveLength(2);
        names.push([id, pattern], [`${id} 1`, pattern.replace('{n}', '1')], [`${id} 12`, pattern.replace('{n}', '12')]);
      } else {
        const text = format(id);
        expect([id, ISOLATION.test(text)]).toEqual([id, false]);
        names.push([id, text]);
      }
    }
    for (const [id, name] of names) {
      expect([id, sanitizeFileName(name)]).toEqual([id, name]);
      expect([id, name.trim() === name && name.length > 0, RESERVED.test(name)]).toEqual([id, true, false]);
    }
  });

  it('in English and in the reference, the partition folders read as the save expects', () => {
    for (const [code, word] of [['en', 'Partition'], ['pt-BR', 'Partição']]) {
      const c = catalogues.find((x) => x.language.code === code)!;
      const bundle = new FluentBundle(c.language.locale);
      bundle.addResource(new FluentResource(c.text));
      expect(bundle.formatPattern(bundle.getMessage('particao')!.value!, { n: '{n}' }).replace(ISOLATION, '')).toBe(
        `${word} {n}`,
      );
    }
  });

  it('in English and in the reference, read as the engine and the reports expect', () => {
    const NAMES: Record<string, string[]> = {
      'pasta-apagados': ['Deleted', 'Apagados'],
      'pasta-sem-pasta': ['No original folder', 'Sem pasta de origem'],
      'pasta-recuperados': ['Recovered by Dunmarrow', 'Recuperados pelo Dunmarrow'],
      'pasta-conteudo': ['Found by content', 'Encontrados pelo conteúdo'],
      'lab-arquivo': ['Dunmarrow diagnosis', 'Diagnóstico Dunmarrow'],
      'rel-arquivo': ['Dunmarrow report', 'Relatório Dunmarrow'],
      'origem-imagem': ['Disk image', 'Imagem do disco'],
    };
    for (const [index, code] of ['en', 'pt-BR'].entries()) {
      const c = catalogues.find((x) => x.language.code === code)!;
      const bundle = new FluentBundle(c.language.locale);
      bundle.addResource(new FluentResource(c.text));
      for (const [id, texts] of Object.entries(NAMES)) {
        expect([id, bundle.formatPattern(bundle.getMessage(id)!.value!)]).toEqual([id, texts[index]]);
      }
    }
  });
});
