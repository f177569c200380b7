import { describe, expect, it } from 'vitest';
import { FluentBundle, FluentResource } from '@fluent/bundle';
import type { Message, SelectExpression } from '@fluent/syntax';
import { Visitor } from '@fluent/syntax';
import { allIds, messageData, presentCatalogues, variablesOf, type Catalogue } from './catalogue-files';
import { msg, setLanguage } from './index';

const catalogues = presentCatalogues();
const byLanguage = catalogues.map((c) => [c.language.code, c] as const);
const reference = catalogues.find((c) => c.language.code === 'pt-BR');

const SAMPLE_COUNTS = [0, 1, 2, 3, 11, 100, 1000001];
// The variants every selector of a language holds: its plural categories, and a form of its
// own for zero where the category zero falls into would read wrong ("0 resultado" in pt-BR,
// whose "one" covers 0). "#0" is the exact number 0.
const VARIANTS: Record<string, string[] | null> = {
  ar: ['zero', 'one', 'two', 'few', 'many', 'other'],
  'pt-BR': ['#0', 'one', 'other'],
  ja: null, // no selectors
};
const DEFAULT_VARIANTS = ['one', 'other'];
// Where the counted word agrees with another number than $n: in Arabic "between 2 and 3 hours"
// takes the form of the last number.
const OTHER_SELECTORS: Record<string, Record<string, string>> = { ar: { 'eta-horas': 'hi' } };

function selectsOf(message: Message): SelectExpression[] {
  const found: SelectExpression[] = [];
  class Collect extends Visitor {
    override visitSelectExpression(node: SelectExpression) {
      found.push(node);
      this.genericVisit(node);
    }
  }
  new Collect().visit(message);
  return found;
}

// The variables a message prints, leaving out those it only selects a form by.
function placeablesOf(message: Message): string[] {
  const names = new Set<string>();
  class Collect extends Visitor {
    override visitSelectExpression(node: SelectExpression) {
      for (const variant of node.variants) this.visit(variant);
    }
    override visitVariableReference(node: { id: { name: string } }) {
      names.add(node.id.name);
    }
  }
  new Collect().visit(message);
  return [...names].sort();
}

function sampleVars(count: number): Record<string, string | number> {
  return {
    n: count, s: 59, m: '05', h: 2, lo: 1, hi: 3, tamanho: '\u20661.23 MB\u2069', disco: 'SanDisk Ultra',
    feitos: count, total: 64, erros: count, motivo: 'x.', nome: 'Reallocated_Sector_Ct', pct: '42.5%',
    pasta: 'Apagados', fs: 'NTFS, FAT32', de: '0 B', ate: '1 MB', estado: 'ok', integros: count,
    problemas: 2, busca: 'IMG_9', caminho: '/media/ana/Backup/SanDisk.img', versao: '1.2.3',
  };
}

describe('the data file of message ids', () => {
  it('lists 384 distinct ids in 14 sections, the two hidden ones among them', () => {
    expect(messageData.sections).toHaveLength(14);
    expect(allIds).toHaveLength(384);
    expect(new Set(allIds).size).toBe(384);
    for (const id of [...messageData.hidden, ...messageData.fileNames, ...messageData.plural]) expect(allIds).toContain(id);
  });
});

describe('the catalogues', () => {
  it('include the reference and English', () => {
    const codes = catalogues.map((c) => c.language.code);
    expect(codes).toContain('pt-BR');
    expect(codes).toContain('en');
  });

  it.each(byLanguage)('%s ends every line with CR LF and parses without junk', (_code, c: Catalogue) => {
    expect(c.text).not.toMatch(/(^|[^\r])\n/);
    expect(c.text.endsWith('\r\n')).toBe(true);
    const junk = c.resource.body.filter((e) => e.type === 'Junk');
    expect(junk.map((j) => (j.type === 'Junk' ? j.content.slice(0, 80) : ''))).toEqual([]);
    expect(c.resource.body[0]?.type).toBe('ResourceComment');
  });

  it.each(byLanguage)('%s holds exactly the ids, section by section, each once', (_code, c: Catalogue) => {
    const ids = c.resource.body.filter((e) => e.type === 'Message').map((e) => (e as Message).id.name);
    expect(ids).toHaveLength(new Set(ids).size);
    expect(c.resource.body.some((e) => e.type === 'Term')).toBe(false);
    // The entries between one section comment and the next are that section's messages.
    const sections: string[][] = [];
    for (const entry of c.resource.body) {
      if (entry.type === 'GroupComment') sections.push([]);
      else if (entry.type === 'Message') {
        if (sections.length === 0) sections.push([]);
        sections[sections.length - 1].push(entry.id.name);
      }
    }
    expect(sections.map((s) => [...s].sort())).toEqual(messageData.sections.map((s) => [...s.ids].sort()));
  });

  it.each(byLanguage)('%s uses the same variables as the reference in every message', (code, c: Catalogue) => {
    expect(reference).toBeDefined();
    const differing = allIds.filter((id) => {
      const mine = c.messages.get(id);
      const theirs = reference!.messages.get(id);
      if (!mine || !theirs) return true;
      const own = variablesOf(mine);
      const reference_ = variablesOf(theirs);
      if (own.join() === reference_.join()) return false;
      // Japanese has no plural forms: where the reference uses $n only to choose a form and the
      // screen shows the count beside the text, the Japanese text has no use for it.
      const selectorOnly = code === 'ja' && !placeablesOf(theirs).includes('n');
      return !(selectorOnly && reference_.filter((v) => v !== 'n').join() === own.join());
    });
    expect(differing).toEqual([]);
  });

  it('the reference has the variables the screens pass', () => {
    for (const id of allIds) {
      const message = reference!.messages.get(id)!;
      expect([id, variablesOf(message)]).toEqual([id, messageData.variables[id] ?? []]);
    }
  });

  it.each(byLanguage)('%s gives every message a plain value, without attributes', (_code, c: Catalogue) => {
    for (const id of allIds) {
      const message = c.messages.get(id)!;
      expect([id, message.value !== null, message.attributes.length]).toEqual([id, true, 0]);
    }
  });

  it.each(byLanguage)('%s selects plurals on $n with its own variants only', (code, c: Catalogue) => {
    const allowed = code in VARIANTS ? VARIANTS[code] : DEFAULT_VARIANTS;
    for (const id of allIds) {
      const selector = OTHER_SELECTORS[code]?.[id] ?? 'n';
      for (const select of selectsOf(c.messages.get(id)!)) {
        expect([id, allowed === null]).toEqual([id, false]);
        expect([id, select.selector.type, (select.selector as { id?: { name: string } }).id?.name]).toEqual([
          id, 'VariableReference', selector,
        ]);
        const keys = select.variants.map((v) => (v.key.type === 'Identifier' ? v.key.name : `#${v.key.value}`));
        expect([id, [...keys].sort()]).toEqual([id, [...allowed!].sort()]);
        const fallback = select.variants.find((v) => v.default)!;
        expect([id, fallback.key.type === 'Identifier' && fallback.key.name]).toEqual([id, 'other']);
      }
      // A message may only select on a count where the reference does.
      if (selectsOf(c.messages.get(id)!).length > 0 && !OTHER_SELECTORS[code]?.[id]) expect(messageData.plural).toContain(id);
    }
  });

  // A variant written without the number ("1 file") is only right when one whole number alone
  // falls into its category: in pt-BR and French "one" covers 0 as well.
  it.each(byLanguage)('%s writes the count into every variant shared by several numbers', (_code, c: Catalogue) => {
    const rules = new Intl.PluralRules(c.language.locale);
    const members = new Map<string, number>();
    for (let k = 0; k <= 1000; k++) members.set(rules.select(k), (members.get(rules.select(k)) ?? 0) + 1);
    for (const id of messageData.plural) {
      for (const select of selectsOf(c.messages.get(id)!)) {
        const other = select.variants.find((v) => v.default)!;
        const countShown = JSON.stringify(other.value).includes('"name":"n"');
        if (!countShown) continue; // the count stands outside the text (arquivos-selecionados)
        for (const variant of select.variants) {
          if (variant.key.type !== 'Identifier') continue;
          const shown = JSON.stringify(variant.value).includes('"name":"n"');
          expect([id, variant.key.name, shown || (members.get(variant.key.name) ?? 0) <= 1]).toEqual([
            id, variant.key.name, true,
          ]);
        }
      }
    }
  });

  it.each(byLanguage)('%s formats every message without an error for every sample count', (_code, c: Catalogue) => {
    const bundle = new FluentBundle(c.language.locale);
    expect(bundle.addResource(new FluentResource(c.text))).toEqual([]);
    for (const id of allIds) {
      const message = bundle.getMessage(id);
      expect([id, Boolean(message?.value)]).toEqual([id, true]);
      for (const count of SAMPLE_COUNTS) {
        const errors: Error[] = [];
        const text = bundle.formatPattern(message!.value!, sampleVars(count), errors);
        expect([id, count, errors.map(String)]).toEqual([id, count, []]);
        expect([id, text.trim().length > 0, /[{}]/.test(text)]).toEqual([id, true, false]);
      }
    }
  });

  it.each(byLanguage)('%s speaks of Linux, not of Windows', (_code, c: Catalogue) => {
    for (const id of allIds) {
      const source = JSON.stringify(c.messages.get(id)!.value);
      expect([id, /Windows|Explorer|\b[A-Z]:\\/.test(source)]).toEqual([id, false]);
    }
  });

  it.each(byLanguage)('%s holds the two ids no screen shows', (_code, c: Catalogue) => {
    for (const id of messageData.hidden) expect(c.messages.has(id)).toBe(true);
  });

  it.each(byLanguage)('%s writes counts in its own number format, through msg', (code, c: Catalogue) => {
    setLanguage(code, false);
    const text = msg('arquivos-n', { n: 1000001 }).replace(/[\u2068\u2069]/g, '');
    setLanguage('pt-BR', false);
    expect(text).toContain(new Intl.NumberFormat(c.language.locale).format(1000001));
    expect(text).not.toMatch(/[\u0660-\u0669\u06f0-\u06f9]/);
  });
});
