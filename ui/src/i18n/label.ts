import { languageInfo } from './languages';
import { currentLanguage } from './runtime';

const FSI = '\u2068';
const PDI = '\u2069';
const MARKS = { ltr: '\u200e', rtl: '\u200f' } as const;
const RIGHT_TO_LEFT = /[\u0590-\u08ff\ufb1d-\ufdff\ufe70-\ufefc]/;

/**
 * Parts of a name joined by " · " ("/dev/loop0 · القسم 1 · FAT32"). The label reads in the
 * interface's direction whatever script its first part is in: a page shows it in an element
 * that takes its direction from the first strong letter, so a leading mark of the interface's
 * direction decides it. Each part is isolated, so a path or a Latin name stays whole and in
 * its own order inside right-to-left text. A left-to-right label with no right-to-left letter
 * needs none of this and stays plain.
 */
export function joinLabel(parts: readonly string[]): string {
  const dir = languageInfo(currentLanguage())?.dir ?? 'ltr';
  const kept = parts.filter((p) => p !== '');
  if (dir === 'ltr' && !kept.some((p) => RIGHT_TO_LEFT.test(p))) return kept.join(' · ');
  return MARKS[dir] + kept.map((p) => FSI + p + PDI).join(' · ');
}
