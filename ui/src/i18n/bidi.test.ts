// Numbers with units and names made of parts, as right-to-left text needs them.
import { afterAll, describe, expect, it } from 'vitest';
import { formatHours, formatTemperature, joinLabel, setLanguage } from './index';
import { rootName } from '../screens/files/logic';
import type { VolumeSummary } from '../backend/types';

afterAll(() => setLanguage('pt-BR', false));

const NBSP = /[\u00a0\u202f]/g;

describe('temperatures in the locale’s own unit', () => {
  // Arabic writes the unit with an Arabic letter, which keeps the sign beside it right to left.
  const CASES: [string, number, string][] = [
    ['en', 38, '38°C'], ['de', 38, '38 °C'], ['fr', 41, '41 °C'], ['ja', 38, '38°C'], ['ar', 55, '55°م'], ['pt-BR', -5, '-5 °C'],
  ];
  it.each(CASES)('%s %i', (code, celsius, text) => {
    setLanguage(code, false);
    expect(formatTemperature(celsius).replace(NBSP, ' ')).toBe(text);
  });
});

describe('hours in the locale’s own unit', () => {
  const CASES: [string, number, string][] = [['en', 18_412, '18,412 hr'], ['de', 18_412, '18.412 Std.'], ['ja', 18_412, '18,412 時間'], ['ar', 18_412, '18,412 س']];
  it.each(CASES)('%s %i', (code, hours, text) => {
    setLanguage(code, false);
    expect(formatHours(hours).replace(NBSP, ' ')).toBe(text);
  });
});

describe('labels made of parts', () => {
  it('read in the interface’s direction, each part isolated', () => {
    setLanguage('ar', false);
    expect(joinLabel(['/dev/loop0', 'القسم 1', 'FAT32'])).toBe('\u200f\u2068/dev/loop0\u2069 · \u2068القسم 1\u2069 · \u2068FAT32\u2069');
    setLanguage('en', false);
    expect(joinLabel(['דיסק', '', 'NTFS'])).toBe('\u200e\u2068דיסק\u2069 · \u2068NTFS\u2069');
    expect(joinLabel(['WD Elements', '', 'NTFS'])).toBe('WD Elements · NTFS');
  });

  it('name a root of a loop device in Arabic right to left', () => {
    setLanguage('ar', false);
    const volume = (number: number): VolumeSummary => ({ key: String(number), number, fs: 'FAT32', files: 1 }) as VolumeSummary;
    const name = rootName(volume(1), [volume(1), volume(2)], { name: '/dev/loop0' } as never);
    expect(name.startsWith('\u200f')).toBe(true);
    expect(name.replace(/[\u200f\u2068\u2069]/g, '')).toBe('/dev/loop0 · القسم 1 · FAT32');
  });
});
