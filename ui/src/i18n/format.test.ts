import { afterAll, describe, expect, it } from 'vitest';
import {
  dateStamp,
  diskIcon,
  diskKind,
  fileTimeToDate,
  formatCount,
  formatDuration,
  formatEta,
  formatPercent,
  formatRate,
  formatSize,
  isolate,
  joinPath,
  msg,
  safeName,
  setLanguage,
} from './index';
import { presentCatalogues } from './catalogue-files';

const present = presentCatalogues().map((c) => c.language.code);
const plain = (text: string) => text.replace(/[\u2066-\u2069]/g, '');

afterAll(() => setLanguage('pt-BR', false));

// Expected texts for en; the other languages differ only in their separators.
const SIZES: [number, string][] = [
  [0, '0 B'], [1, '1 B'], [999, '999 B'], [1000, '1 KB'], [1500, '1.5 KB'], [9994, '9.99 KB'],
  [10_000, '10 KB'], [12_345, '12.3 KB'], [99_949, '99.9 KB'], [100_000, '100 KB'], [123_456, '123 KB'],
  [999_999, '1,000 KB'], [1_000_000, '1 MB'], [1_234_567, '1.23 MB'], [1e9, '1 GB'], [2.5e12, '2.5 TB'],
  [1e15, '1,000 TB'], [1.2345e16, '12,345 TB'],
];
const PERCENTS: [number, number, number | undefined, string][] = [
  [0, 100, undefined, '0%'], [1, 3, 0, '33%'], [1, 3, 2, '33.33%'], [2, 3, 1, '66.7%'],
  [999_999, 1_000_000, 2, '99.99%'], [999_999, 1_000_000, 0, '99%'], [995, 1000, 0, '99%'],
  [9995, 10_000, 1, '99.9%'], [1000, 1000, 2, '100.00%'], [5, 0, 1, '100.0%'], [0, 0, undefined, '100%'],
  [1, 1_000_000, 1, '0.0%'],
];
const COUNTS: [number, string][] = [[0, '0'], [7, '7'], [1234, '1,234'], [1_000_001, '1,000,001']];

// How each formatting locale writes 1,234.5: [grouping, decimal mark].
const SEPARATORS: Record<string, [string, string]> = {
  'pt-BR': ['.', ','], en: [',', '.'], de: ['.', ','], ja: [',', '.'], ar: [',', '.'],
};
// A size keeps its unit on its line; some languages set the percent sign apart the same way.
const PERCENT_SIGN: Record<string, string> = { de: '\u00a0%' };
function localised(code: string, english: string): string {
  const [group, decimal] = SEPARATORS[code];
  return english
    .replace(/[,.]/g, (c) => (c === ',' ? group : decimal))
    .replace(/ /g, '\u00a0')
    .replace('%', PERCENT_SIGN[code] ?? '%');
}

describe.each(Object.keys(SEPARATORS))('numbers in %s', (code) => {
  it('sizes across units and at their boundaries, isolated as left-to-right text', () => {
    setLanguage(code, false);
    for (const [bytes, text] of SIZES) expect([bytes, formatSize(bytes)]).toEqual([bytes, isolate(localised(code, text))]);
  });

  it('rates', () => {
    setLanguage(code, false);
    expect(formatRate(1_234_567)).toBe(isolate(localised(code, '1.23 MB/s')));
    expect(formatRate(0)).toBe(isolate('0\u00a0B/s'));
    expect(formatRate(999_999)).toBe(isolate(localised(code, '1,000 KB/s')));
  });

  it('percentages with their digits, never 100 before the end', () => {
    setLanguage(code, false);
    for (const [part, total, digits, text] of PERCENTS) {
      expect([part, total, digits, formatPercent(part, total, digits)]).toEqual([part, total, digits, localised(code, text)]);
    }
  });

  it('counts with grouping and Latin digits', () => {
    setLanguage(code, false);
    for (const [n, text] of COUNTS) expect(formatCount(n)).toBe(localised(code, text));
  });
});

describe('the percent sign', () => {
  // French typography wants the narrow no-break space; German and Spanish the ordinary one.
  const CASES: [string, string][] = [
    ['fr', '33,33\u202f%'], ['de', '33,33\u00a0%'], ['es', '33,33\u00a0%'], ['it', '33,33%'], ['en', '33.33%'], ['ja', '33.33%'],
  ];
  it.each(CASES.filter(([code]) => present.includes(code as never)))('%s writes %s', (code, text) => {
    setLanguage(code, false);
    expect(formatPercent(1, 3, 2)).toBe(text);
  });
});

describe('dates', () => {
  const ticksOf = (d: Date) => (d.getTime() + 11644473600000) * 10000;
  const SHORT: Record<string, string> = { 'pt-BR': '01/01/1980', en: '1/1/80', de: '01.01.80', ja: '1980/01/01' };

  it.each(Object.entries(SHORT))('%s writes a file date in its short style, from 1980 on', (code, text) => {
    setLanguage(code, false);
    expect(fileTimeToDate(ticksOf(new Date(1980, 0, 1, 0, 0, 1)))).toBe(text);
    expect(fileTimeToDate(ticksOf(new Date(1979, 11, 31, 23, 59, 59)))).toBe('');
    expect(fileTimeToDate(0)).toBe('');
    expect(fileTimeToDate(Number.NaN)).toBe('');
    expect(fileTimeToDate(1e30)).toBe('');
  });

  it('in Arabic with Latin digits', () => {
    setLanguage('ar', false);
    const text = fileTimeToDate(ticksOf(new Date(2024, 0, 31, 12)));
    expect(text).toMatch(/31/);
    expect(text).toMatch(/2024/);
    expect(text).not.toMatch(/[\u0660-\u0669\u06f0-\u06f9]/);
  });

  it('takes FILETIMEs as JSON numbers and as big integers', () => {
    setLanguage('en', false);
    const ticks = ticksOf(new Date(2024, 0, 31, 12));
    expect(fileTimeToDate(BigInt(ticks))).toBe('1/31/24');
    expect(fileTimeToDate(ticks)).toBe('1/31/24');
  });

  it('stamps today as year, month and day', () => {
    expect(dateStamp(new Date(2024, 0, 5, 23, 59))).toBe('2024-01-05');
    expect(dateStamp(new Date(2031, 11, 31))).toBe('2031-12-31');
    expect(dateStamp()).toMatch(/^\d{4}-\d{2}-\d{2}$/);
  });
});

describe('durations and time left', () => {
  // [seconds, id, variables]: the message each threshold chooses.
  const DURATIONS: [number, string, Record<string, string | number>][] = [
    [-5, 'dur-s', { s: 0 }], [Number.NaN, 'dur-s', { s: 0 }], [0, 'dur-s', { s: 0 }], [59, 'dur-s', { s: 59 }],
    [59.4, 'dur-s', { s: 59 }], [59.5, 'dur-min', { m: 1 }], [60, 'dur-min', { m: 1 }], [89, 'dur-min', { m: 1 }],
    [90, 'dur-min', { m: 2 }], [3569, 'dur-min', { m: 59 }], [3570, 'dur-h-min', { h: 1, m: '00' }],
    [3630, 'dur-h-min', { h: 1, m: '01' }], [7 * 3600 + 300, 'dur-h-min', { h: 7, m: '05' }],
    [100 * 3600, 'dur-h-min', { h: 100, m: '00' }],
  ];
  const MB = 1_000_000;
  const ETAS: [number, number, string, Record<string, number>?][] = [
    [0, MB, 'eta-quase'], [-1, MB, 'eta-quase'], [1e12, 0.5, 'eta-calculando'], [1e12, 0, 'eta-calculando'],
    [1e12, Number.NaN, 'eta-calculando'], [1, MB, 'eta-menos-minuto'], [59 * MB, MB, 'eta-menos-minuto'],
    [60 * MB, MB, 'eta-minutos', { m: 1 }], [89 * MB, MB, 'eta-minutos', { m: 1 }], [90 * MB, MB, 'eta-minutos', { m: 2 }],
    [3599 * MB, MB, 'eta-minutos', { m: 60 }], [3600 * MB, MB, 'eta-horas', { lo: 1, hi: 2 }],
    [5000 * MB, MB, 'eta-horas', { lo: 1, hi: 3 }], [7200 * MB, MB, 'eta-horas', { lo: 2, hi: 3 }],
    [10_000 * MB, MB, 'eta-horas', { lo: 2, hi: 5 }],
  ];

  it.each(present)('%s chooses the message and its numbers at every threshold', (code) => {
    setLanguage(code, false);
    for (const [seconds, id, vars] of DURATIONS) expect([seconds, formatDuration(seconds)]).toEqual([seconds, msg(id, vars)]);
    for (const [left, rate, id, vars] of ETAS) expect([left, rate, formatEta(left, rate)]).toEqual([left, rate, msg(id, vars)]);
  });

  it('reads as written in English and in the reference', () => {
    setLanguage('en', false);
    expect([89, 3570, 3630, 59].map((s) => plain(formatDuration(s)))).toEqual(['1 min', '1 h 00 min', '1 h 01 min', '59 s']);
    expect(plain(formatEta(5000 * MB, MB))).toBe('between 1 and 3 hours');
    expect(plain(formatEta(0, 0))).toBe('almost there');
    setLanguage('pt-BR', false);
    expect(plain(formatDuration(7 * 3600 + 300))).toBe('7 h 05 min');
    expect(plain(formatEta(120 * MB, MB))).toBe('cerca de 2 min');
  });
});

describe('names and paths', () => {
  const SAFE: [string | null, string][] = [
    ['SanDisk Ultra', 'SanDisk Ultra'], ['WDC WD10EZEX-08M2NA0', 'WDC WD10EZEX-08M2NA0'],
    ['  Kingston   DataTraveler  ', 'Kingston DataTraveler'], ['!!!', 'disk'], ['', 'disk'], [null, 'disk'],
    ['Disco Café/Fotos', 'Disco Café Fotos'], ['Flash: drive (USB)', 'Flash drive USB'], ['a\tb\nc', 'a b c'],
    ['x__y--z', 'x__y--z'], ['Cafe\u0301', 'Café'], ['Ёжик 日本語', 'Ёжик 日本語'], ['ファイル・ディスク', 'ファイル ディスク'],
    ['قرص خارجي', 'قرص خارجي'], ['डिस्क', 'डिस्क'], ['٣٤ x', '٣٤ x'], ['a.b', 'a b'], ['..', 'disk'],
  ];
  it.each(SAFE)('safeName(%j) is %j', (input, output) => {
    expect(safeName(input)).toBe(output);
  });

  const JOINS: [string, string[], string][] = [
    ['D:\\', ['x.img'], 'D:\\x.img'], ['/mnt/a/', ['x'], '/mnt/a/x'], ['/mnt/a', ['Dunmarrow', 'x.img'], '/mnt/a/Dunmarrow/x.img'],
    ['/', ['x'], '/x'], ['/media/x///', ['a'], '/media/x/a'],
    ['C:\\Users\\ana\\', ['Recuperados pelo Dunmarrow', 'disk 2024-01-05'], 'C:\\Users\\ana\\Recuperados pelo Dunmarrow\\disk 2024-01-05'],
  ];
  it.each(JOINS)('joinPath(%j, …%j) is %j', (base, parts, output) => {
    expect(joinPath(base, ...parts)).toBe(output);
  });
});

describe('disks', () => {
  const disk = (bus: string, removable: boolean, letters: string[] = [], system = false) => ({ bus, removable, letters, system });

  it('name their kind, bus and mount points', () => {
    setLanguage('en', false);
    const KINDS: [ReturnType<typeof disk>, string][] = [
      [disk('sd', true), 'Memory card · SD'],
      [disk('usb', true, ['/media/ana/FOTOS']), 'USB flash drive · /media/ana/FOTOS'],
      [disk('usb', false, ['/mnt/a', '/mnt/b']), 'External drive · USB · /mnt/a /mnt/b'],
      [disk('nvme', false), 'Internal SSD · NVMe'], [disk('sata', false), 'Internal disk · SATA'],
      [disk('scsi', false), 'Internal disk · SCSI'], [disk('virtual', false), 'Internal disk · virtual'],
      [disk('other', false), 'Internal disk'], [disk('constructor', false), 'Internal disk'],
    ];
    const plain = (t: string) => t.replace(/[\u2066-\u2069]/g, '');
    for (const [d, text] of KINDS) expect(plain(diskKind(d))).toBe(text);
    setLanguage('pt-BR', false);
    expect(plain(diskKind(disk('sd', true)))).toBe('Cartão de memória · SD');
    // A kind that names its bus does not repeat it; pt-BR's "Pen drive" does not name it.
    expect(plain(diskKind(disk('usb', true)))).toBe('Pen drive · USB');
    setLanguage('ar', false);
    const ar = diskKind(disk('usb', true, ['/media/ana/FOTOS']));
    expect(ar).toBe('ذاكرة فلاش USB · \u2068\u2068/media/ana/FOTOS\u2069\u2069');
    expect(diskKind(disk('sata', false))).toBe(`${msg('tipo-interno')} · \u2068SATA\u2069`);
    setLanguage('pt-BR', false);
  });

  it('pick their icon', () => {
    expect(diskIcon(null)).toBe('hard-drive');
    expect(diskIcon(disk('sata', false, [], true))).toBe('monitor');
    expect(diskIcon(disk('usb', true, [], true))).toBe('monitor');
    expect(diskIcon(disk('sd', true))).toBe('memory-card');
    expect(diskIcon(disk('usb', true))).toBe('usb');
    expect(diskIcon(disk('usb', false))).toBe('hard-drive');
    expect(diskIcon(disk('nvme', false))).toBe('hard-drive');
  });
});
