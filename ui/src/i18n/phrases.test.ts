import { afterAll, describe, expect, it } from 'vitest';
import { breakPhrases, mayBreakBetween, PHRASE_BREAK } from './phrases';
import { messageData } from './catalogue-files';
import { msg, safeName, setLanguage } from './index';
import { stripIsolates } from '../screens/report/recoveryReport';

afterAll(() => setLanguage('pt-BR', false));

const shown = (text: string) => text.split(PHRASE_BREAK);

describe('Japanese line breaks', () => {
  // Each case: the text, and the pieces it may be broken into.
  const CASES: [string, string, string[]][] = [
    ['a particle stays with its word', 'ファイルを保存します', ['ファイルを', '保存します']],
    ['a katakana compound stays whole', 'ディープスキャンを実行', ['ディープスキャンを', '実行']],
    ['a compound verb stays whole', 'ディスクを読み取れません', ['ディスクを', '読み取れません']],
    ['a sentence may end a line', '完了しました。しばらくお待ちください', ['完了しました。', 'しばらくお待ちください']],
    ['an opening bracket stays with what follows', '次に「一覧を更新」を押す', ['次に', '「一覧を', '更新」を', '押す']],
  ];
  it.each(CASES)('%s', (_name, text, pieces) => {
    expect(shown(breakPhrases(text))).toEqual(pieces);
  });

  it('leaves isolated placeables and texts without Japanese exactly as they are', () => {
    const name = '\u2068運動会の写真フォルダー\u2069';
    const text = breakPhrases(`${name}を確認しています`);
    expect(text.startsWith(name)).toBe(true);
    expect(text.replaceAll(PHRASE_BREAK, '')).toBe(`${name}を確認しています`);
    for (const plain of ['Disk image', '1.23 MB', '']) expect(breakPhrases(plain)).toBe(plain);
  });

  it('never breaks before closing punctuation or small kana, after an opening bracket or an honorific prefix', () => {
    for (const [a, b] of [['保存', '。'], ['ファイ', 'ッ'], ['「', '保存'], ['一覧', 'ー'], ['お', '試し'], ['ご', '相談']]) expect([a, b, mayBreakBetween(a, b)]).toEqual([a, b, false]);
  });

  it('marks Japanese texts through msg, but not names that reach the disk or a report', () => {
    setLanguage('ja', false);
    expect(msg('analise-profunda-demora')).toContain(PHRASE_BREAK);
    for (const id of messageData.fileNames) expect([id, msg(id, { n: 1 }).includes(PHRASE_BREAK)]).toEqual([id, false]);
    expect(stripIsolates(msg('rel-nao-use', { disco: 'SD' }))).not.toMatch(/[\u200b\u2066-\u2069]/);
    expect(safeName(breakPhrases('削除されたファイル'))).toBe('削除されたファイル');
    setLanguage('en', false);
    expect(msg('analise-profunda-demora')).not.toContain(PHRASE_BREAK);
  });
});
