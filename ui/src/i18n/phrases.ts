// Japanese is written without spaces, so a browser may end a line anywhere, even inside a
// word ("ファイ|ル"). The page turns that off for Japanese (word-break: keep-all) and marks here,
// with a zero-width space, where a line may end instead: between phrases, never inside a word,
// never before a particle or closing punctuation and never after an opening bracket.

/** The break opportunity placed between two phrases; texts that leave the page drop it. */
export const PHRASE_BREAK = '\u200b';

const HIRAGANA = /^[\u3041-\u309f]/;
const KATAKANA = /[\u30a1-\u30fa\u30fc-\u30ff\u31f0-\u31ff\uff66-\uff9f]/;
const HAN = /[\p{Script=Han}\u3005\u3006]/u;
const JAPANESE = /[\u3000-\u303f\u3041-\u309f\u30a0-\u30ff\u31f0-\u31ff\uff01-\uff9f\p{Script=Han}]/u;
// Punctuation and marks a line must not start with.
const CLOSING = /^[、。，．・：；？！」』）］｝〕〉》】〙〗ー〜ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ々ゝゞヽヾ]/;
const VERB_STEM = /^[\p{Script=Han}]+[\u3041-\u309f]$/u;
const SENTENCE_END = /[、。，．？！]$/;
const OPENING = /[「『（［｛〔〈《【〘〖]$/;
const ISOLATE_OPEN = new Set(['\u2066', '\u2067', '\u2068']);
const ISOLATE_CLOSE = '\u2069';

type Segmenter = { segment(text: string): Iterable<{ segment: string }> };
let segmenter: Segmenter | null | undefined;

function wordSegmenter(): Segmenter | null {
  if (segmenter === undefined) {
    const Ctor = (Intl as unknown as { Segmenter?: new (locale: string, options: object) => Segmenter }).Segmenter;
    segmenter = Ctor ? new Ctor('ja', { granularity: 'word' }) : null;
  }
  return segmenter;
}

function lastChar(text: string): string {
  const chars = [...text];
  return chars[chars.length - 1] ?? '';
}

/** Whether a line may end between two neighbouring words of a Japanese text. */
export function mayBreakBetween(before: string, after: string): boolean {
  const a = lastChar(before);
  const b = [...after][0] ?? '';
  if (!JAPANESE.test(a) || !JAPANESE.test(b)) return false;
  if (CLOSING.test(b) || OPENING.test(a)) return false;
  // Particles, inflections and auxiliaries belong to the word before them.
  if (HIRAGANA.test(b)) return SENTENCE_END.test(a);
  // An honorific prefix stays with its word ("お試し"), a verb stem with the verb it joins ("読み取る").
  if (before === 'お' || before === 'ご') return false;
  if (VERB_STEM.test(before) && HAN.test(b)) return false;
  // Compounds ("保存先", "ディープスキャン") stay whole.
  if (KATAKANA.test(a) && KATAKANA.test(b)) return false;
  if (HAN.test(a) && HAN.test(b)) return false;
  return true;
}

function breakRun(run: string, words: Segmenter): string {
  let out = '';
  let previous = '';
  for (const { segment } of words.segment(run)) {
    if (previous !== '' && mayBreakBetween(previous, segment)) out += PHRASE_BREAK;
    out += segment;
    previous = segment;
  }
  return out;
}

const cache = new Map<string, string>();
const CACHE_LIMIT = 2000;

/**
 * The text with a break opportunity between its Japanese phrases. Isolated placeables (names,
 * paths, sizes) are left exactly as they are: a file name must not gain characters.
 */
export function breakPhrases(text: string): string {
  if (!JAPANESE.test(text)) return text;
  const words = wordSegmenter();
  if (words === null) return text;
  const known = cache.get(text);
  if (known !== undefined) return known;
  let out = '';
  let run = '';
  let depth = 0;
  for (const ch of text) {
    if (depth === 0 && !ISOLATE_OPEN.has(ch)) {
      run += ch;
      continue;
    }
    if (depth === 0) {
      out += breakRun(run, words);
      run = '';
    }
    out += ch;
    if (ISOLATE_OPEN.has(ch)) depth += 1;
    else if (ch === ISOLATE_CLOSE) depth -= 1;
  }
  out += breakRun(run, words);
  if (cache.size >= CACHE_LIMIT) cache.clear();
  cache.set(text, out);
  return out;
}
