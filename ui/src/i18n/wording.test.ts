// Rules of wording a native reader of each catalogue holds it to, checked on every message.
import { afterAll, describe, expect, it } from 'vitest';
import type { Message, Pattern } from '@fluent/syntax';
import { Visitor } from '@fluent/syntax';
import { allIds, presentCatalogues, type Catalogue } from './catalogue-files';
import { msg, setLanguage } from './index';

const catalogues = new Map<string, Catalogue>(presentCatalogues().map((c) => [c.language.code, c]));
const english = catalogues.get('en')!;

afterAll(() => setLanguage('pt-BR', false));

/** Every pattern of a message: its value, or each variant of its selectors. */
function patternsOf(message: Message): Pattern[] {
  const found: Pattern[] = [];
  class Collect extends Visitor {
    override visitPattern(node: Pattern) {
      found.push(node);
      this.genericVisit(node);
    }
  }
  new Collect().visit(message);
  return found;
}

/** The message's texts with each variable written as {name}. */
function textsOf(message: Message): string[] {
  return patternsOf(message)
    .filter((p) => !p.elements.some((e) => e.type === 'Placeable' && e.expression.type === 'SelectExpression'))
    .map((p) =>
      p.elements
        .map((e) => {
          if (e.type === 'TextElement') return e.value;
          const x = e.expression;
          if (x.type === 'VariableReference') return `{${x.id.name}}`;
          if (x.type === 'StringLiteral') return `{"${x.value}"}`;
          return '{?}';
        })
        .join(''),
    );
}

function eachText(c: Catalogue, fn: (id: string, text: string) => void) {
  for (const id of allIds) for (const text of textsOf(c.messages.get(id)!)) fn(id, text);
}

function offending(code: string, bad: RegExp): string[] {
  const found: string[] = [];
  eachText(catalogues.get(code)!, (id, text) => {
    if (bad.test(text)) found.push(`${id}: ${text}`);
  });
  return found;
}

// The deep search is one named thing; a reader must recognise it in every message about it.
const DEEP_SEARCH: Record<string, RegExp> = {
  'pt-BR': /busca profunda/i, 'pt-PT': /pesquisa profunda/i, en: /deep search/i, es: /búsqueda profunda/i,
  fr: /recherche approfondie/i, de: /tiefensuche/i, it: /ricerca approfondita/i, ja: /ディープスキャン/, ar: /(ال)?بحث (ال)?عميق/,
};

describe('one term for the deep search', () => {
  const about = allIds.filter((id) => textsOf(english.messages.get(id)!).some((t) => DEEP_SEARCH.en.test(t)));

  it.each(Object.keys(DEEP_SEARCH).filter((code) => catalogues.has(code)))('%s names it the same way everywhere', (code) => {
    expect(about.length).toBeGreaterThan(5);
    const c = catalogues.get(code)!;
    const missing = about.filter((id) => !textsOf(c.messages.get(id)!).every((t) => DEEP_SEARCH[code].test(t)));
    expect(missing).toEqual([]);
  });

  it('is not called 詳細検索 ("advanced search") in Japanese', () => {
    expect(offending('ja', /詳細検索/)).toEqual([]);
  });
});

describe('register and typography', () => {
  // Each row: language, what must not appear, why.
  const RULES: [string, RegExp, string][] = [
    ['en', /\b\w+'(t|re|ll|ve|m|d)\b/i, 'no contractions: the reference texts spell every form out'],
    ['en', /Unselect/, '"Deselect"'],
    ['it', /\b(Scelga|Faccia|Controlli|Colleghi|Chiuda|Conservi|Chieda|Attenda|Torni|Tenga|Tocchi|Vuole|Può fermarsi|suoi|il suo|la sua scelta|le chied)\b/, 'tu throughout, never Lei'],
    ['pt-PT', /[“”]/, '«» quotes'],
    ['pt-PT', /excert|confront|sobrep/i, 'no calques'],
    ['pt-PT', /\ba velocidade normal/, '"à velocidade normal"'],
    ['ja', /か所/, 'one spelling of 箇所'],
    ['ja', /[？！][^\s　」』）]/, 'a full-width space after ？ or ！ inside a text'],
    ['fr', /«(?![\u00a0\u202f])|(?<![\u00a0\u202f])»/, 'a no-break space inside « and »'],
    ['fr', /(?<![\u00a0\u202f])[:;?!](?=\s|$)/, 'a no-break space before : ; ? !'],
    ['pt-PT', /\b(faça|fazer|faz) pausa\b/i, '"pôr em pausa": "fazer pausa" is the person who takes a break'],
    ['pt-PT', /\bapagad[oa]s?\b/i, 'deleted files are "eliminados", the catalogue\'s own term'],
    ['es', /\bborrad[oa]s?\b/i, 'deleted files are "eliminados", the catalogue\'s own term'],
    ['ar', /S\.M\.A\.R\.T/, '"SMART": its dots would move around in right-to-left text'],
    ['it', /\b(il|al|del|dal|nel|sul) \{pct\}/, 'no article before a percentage: "il 83%" should read "l’83%", and the number is not known'],
    ['de', /\bPunkte?\b/, 'places read on the disk are "Stellen", as elsewhere'],
    ['pt-BR', /ambiente de trabalho/i, '"ambiente de trabalho" is the desktop in Portugal'],
    ['fr', /(?<![\u00a0\u202f])%/, 'a no-break space before %'],
    ['de', /(?<!\u00a0)%/, 'a no-break space before %'],
    ['es', /(?<!\u00a0)%/, 'a no-break space before %'],
  ];
  it.each(RULES.filter(([code]) => catalogues.has(code)))('%s: nothing matches %s (%s)', (code, bad) => {
    expect(offending(code, bad)).toEqual([]);
  });
});

describe('wording a native reader asked for', () => {
  // Each row: language, message, a phrase it must hold.
  const CASES: [string, string, string][] = [
    ['de', 'saude-met-tempo-incerto', 'nicht abschätzbar: einige Stellen'],
    ['it', 'saude-met-tempo-incerto', 'non si sono potuti leggere'],
    ['it', 'erro-access-denied-imagem', 'possa leggere'],
    ['fr', 'abrir-falhou', 'ouvrir cet élément'],
    ['ja', 'abrir-falhou', 'デスクトップ環境で'],
    ['pt-BR', 'abrir-falhou', 'O sistema não conseguiu abrir'],
    ['pt-PT', 'analise-vazio-volume', 'nem sequer os eliminados'],
    ['pt-BR', 'analise-vazio-volume', 'nem mesmo os apagados'],
    ['pt-PT', 'promessa-ver-d', 'Pode ver'],
    ['pt-PT', 'alerta-lab-texto', 'É a opção com mais probabilidades'],
    ['es', 'analise-particoes-nenhuma', 'sin estructura legible'],
    ['ar', 'saude-met-tempo-incerto', 'لا يمكن التقدير'],
    ['ar', 'analise-apagados', 'وهو غير محدد مبدئيًا'],
    ['ar', 'alerta-consentimento', 'قد تزيد حالة القرص سوءًا'],
  ];
  it.each(CASES.filter(([code]) => catalogues.has(code)))('%s %s: "%s"', (code, id, phrase) => {
    expect(textsOf(catalogues.get(code)!.messages.get(id)!).some((t) => t.includes(phrase))).toBe(true);
  });
});

describe('Arabic text that keeps its order when shown right to left', () => {
  const RULES: [RegExp, string][] = [
    // "({n} °C)" shows as "(C° 55)": a unit written after a number leaves the number's isolation.
    [/\}\s?[%°A-Za-z]/, 'no Latin unit or sign right after a placeable'],
    // A full stop after a path lands against its first slash: "./media/…".
    [/\{(caminho|pasta)\}[.،:؛]/, 'no punctuation right after a path'],
    // The final dot of "S.M.A.R.T." moves to the left of the S.
    [/[A-Za-z]\.[A-Za-z]+\.(?![A-Za-z])/, 'no abbreviation ending in a dot'],
    // The runtime isolates every placeable, so a literal mark would be closed at once.
    [/\{"\\u20(6[6-9]|0[ef])"\}/, 'no direction marks written as placeables'],
  ];
  it.each(RULES)('nothing matches %s (%s)', (bad) => {
    expect(offending('ar', bad)).toEqual([]);
  });
});

describe('zero is not read as one', () => {
  // The count 0 in each language for a few counters: the dedicated zero forms where the plural
  // rules would give the singular (pt-BR) or a form that reads wrong (Arabic).
  const CASES: [string, string, string][] = [
    ['pt-BR', 'arquivos-resultados', 'Nenhum resultado'],
    ['pt-BR', 'arquivos-n', '0 arquivos'],
    ['pt-BR', 'arquivos-selecionados', 'arquivos selecionados'],
    ['ar', 'arquivos-resultados', 'لا نتائج'],
    ['ar', 'arquivos-titulo', 'لم يُعثر على أي ملف'],
    ['en', 'arquivos-resultados', '0 results'],
    ['pt-PT', 'arquivos-n', '0 ficheiros'],
    ['fr', 'arquivos-n', '0 fichier'],
  ];
  it.each(CASES.filter(([code]) => catalogues.has(code)))('%s %s', (code, id, text) => {
    setLanguage(code, false);
    expect(msg(id, { n: 0 }).replace(/[\u2068\u2069]/g, '')).toBe(text);
  });
});

describe('Arabic hours agree with the last number', () => {
  const CASES: [number, number, string][] = [
    [1, 2, 'بين ساعة وساعتين'],
    [2, 3, 'بين 2 و3 ساعات'],
    [8, 12, 'بين 8 و12 ساعة'],
    [80, 120, 'بين 80 و120 ساعة'],
  ];
  it.each(CASES)('%i to %i', (lo, hi, text) => {
    setLanguage('ar', false);
    expect(msg('eta-horas', { lo, hi }).replace(/[\u2068\u2069]/g, '')).toBe(text);
  });
});

describe('the two search actions', () => {
  // "Search by name" and "Search the whole disk" are one action on two scopes: the same verb, at
  // the start of the button, or at its end where the language puts the verb last.
  const verb = (code: string, text: string) =>
    code === 'ja' ? text.slice(-2) : code === 'de' ? text.split(' ').pop() : text.split(' ')[0];
  it.each([...catalogues.keys()])('%s uses the same verb', (code) => {
    const c = catalogues.get(code)!;
    const [byName, everywhere] = ['arquivos-buscar', 'arquivos-buscar-tudo'].map((id) => textsOf(c.messages.get(id)!)[0]!);
    expect(verb(code, everywhere)).toBe(verb(code, byName));
  });
});
