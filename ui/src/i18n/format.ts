import { currentLocale, msg } from './runtime';

const numberFormats = new Map<string, Intl.NumberFormat>();

function numberFormat(minDigits: number, maxDigits: number): Intl.NumberFormat {
  const locale = currentLocale();
  const key = `${locale}|${minDigits}|${maxDigits}`;
  let format = numberFormats.get(key);
  if (!format) {
    format = new Intl.NumberFormat(locale, { minimumFractionDigits: minDigits, maximumFractionDigits: maxDigits });
    numberFormats.set(key, format);
  }
  return format;
}

function finite(value: number | bigint | null | undefined): number {
  const n = Number(value);
  return Number.isFinite(n) ? n : 0;
}

/** A count in the locale's number format, with its grouping. */
export function formatCount(n: number | bigint): string {
  return numberFormat(0, 0).format(finite(n));
}

/** Keeps a left-to-right text (a size, a rate) whole inside right-to-left text. */
export function isolate(text: string): string {
  return `\u2066${text}\u2069`;
}

const SIZE_UNITS = ['B', 'KB', 'MB', 'GB', 'TB'];

// A size never ends a line between its number and its unit. Japanese text, laid out with
// keep-all, would otherwise break at that space and nowhere else ("77.8 / KB").
const UNIT_SPACE = '\u00a0';

/** A byte count in decimal units: 999 B, 1 KB, 1.23 MB, 12.3 GB, 1,000 TB. */
export function formatSize(bytes: number | bigint): string {
  let value = finite(bytes);
  let unit = 0;
  while (value >= 1000 && unit < SIZE_UNITS.length - 1) {
    value /= 1000;
    unit += 1;
  }
  // The unit is chosen before rounding, so 999,999 bytes read 1,000 KB rather than jumping to MB.
  const digits = unit === 0 || value >= 100 ? 0 : value >= 10 ? 1 : 2;
  return isolate(`${numberFormat(0, digits).format(value)}${UNIT_SPACE}${SIZE_UNITS[unit]}`);
}

/** Bytes per second, as a size followed by "/s". */
export function formatRate(bytesPerSecond: number): string {
  return isolate(`${formatSize(bytesPerSecond).slice(1, -1)}/s`);
}

// French, German and Spanish set the sign apart with a space no line may break at; French
// with the narrow one its typography prescribes.
const PERCENT_SPACE: Record<string, string> = { fr: '\u202f', de: '\u00a0', es: '\u00a0' };

/** part of total as a percentage with exactly `digits` decimals; an unfinished run never reads 100. */
export function formatPercent(part: number | bigint, total: number | bigint, digits = 0): string {
  const whole = finite(total);
  let p = whole > 0 ? (100 * finite(part)) / whole : 100;
  const step = 10 ** -digits;
  if (p < 100 && p > 100 - step) p = 100 - step;
  return `${numberFormat(digits, digits).format(p)}${PERCENT_SPACE[currentLocale()] ?? ''}%`;
}

const unitFormats = new Map<string, Intl.NumberFormat>();

function formatUnit(value: number, unit: 'celsius' | 'hour'): string {
  const locale = currentLocale();
  const key = `${locale}|${unit}`;
  let format = unitFormats.get(key);
  if (!format) {
    format = new Intl.NumberFormat(locale, { style: 'unit', unit, unitDisplay: 'short', maximumFractionDigits: 0 });
    unitFormats.set(key, format);
  }
  return format.format(finite(value));
}

/**
 * Degrees Celsius as the locale writes them ("38°C", "38 °C", "38°م"). The locale's own unit
 * keeps the sign with its letter in right-to-left text, where "38 °C" would read "C° 38".
 */
export function formatTemperature(celsius: number): string {
  return formatUnit(celsius, 'celsius');
}

/** A count of hours with the locale's own unit ("18,412 hr", "18.412 Std.", "18,412 س"). */
export function formatHours(hours: number | bigint): string {
  return formatUnit(Number(hours), 'hour');
}

/** A duration in seconds: "59 s", "1 min", "1 h 05 min". */
export function formatDuration(seconds: number): string {
  const t = Math.max(0, Math.round(finite(seconds)));
  if (t < 60) return msg('dur-s', { s: t });
  const minutes = Math.round(t / 60);
  if (minutes < 60) return msg('dur-min', { m: minutes });
  return msg('dur-h-min', { h: Math.floor(minutes / 60), m: String(minutes % 60).padStart(2, '0') });
}

/** The time a job still needs, from the bytes left and the current rate. */
export function formatEta(bytesLeft: number | bigint, bytesPerSecond: number): string {
  const left = Number(bytesLeft);
  if (left <= 0) return msg('eta-quase');
  if (!(bytesPerSecond >= 1) || !Number.isFinite(left)) return msg('eta-calculando');
  const s = left / bytesPerSecond;
  if (s < 60) return msg('eta-menos-minuto');
  if (s < 3600) return msg('eta-minutos', { m: Math.max(1, Math.round(s / 60)) });
  const lo = Math.max(1, Math.floor(s / 3600));
  const hi = Math.max(lo + 1, Math.ceil((1.5 * s) / 3600));
  return msg('eta-horas', { lo, hi });
}

const FILETIME_UNIX_EPOCH_MS = 11644473600000;

const dateFormats = new Map<string, Intl.DateTimeFormat>();

// Building a date format costs far more than using one, and long file lists format many dates.
function shortDateFormat(): Intl.DateTimeFormat {
  const locale = currentLocale();
  let format = dateFormats.get(locale);
  if (!format) {
    format = new Intl.DateTimeFormat(locale, { dateStyle: 'short' });
    dateFormats.set(locale, format);
  }
  return format;
}

/** A FILETIME (100 ns ticks since 1601) as a short local date; empty when unknown or before 1980. */
export function fileTimeToDate(ticks: number | bigint): string {
  const t = Number(ticks);
  if (!t || !Number.isFinite(t)) return '';
  const date = new Date(t / 10000 - FILETIME_UNIX_EPOCH_MS);
  if (Number.isNaN(date.getTime()) || date.getFullYear() < 1980) return '';
  return shortDateFormat().format(date);
}

/** Today's local date as YYYY-MM-DD, for names that must sort by date in every language. */
export function dateStamp(now: Date = new Date()): string {
  const y = String(now.getFullYear()).padStart(4, '0');
  const m = String(now.getMonth() + 1).padStart(2, '0');
  const d = String(now.getDate()).padStart(2, '0');
  return `${y}-${m}-${d}`;
}

/** A disk name or serial number made fit for a file name; "disk" when nothing usable is left. */
export function safeName(text: string | null | undefined): string {
  const cleaned = String(text ?? '')
    .normalize('NFC')
    // A Japanese interface text carries zero-width line-break hints: they are not characters of the name.
    .replace(/\u200b/g, '')
    // Marks stay with their letters: scripts such as Devanagari write vowels with them.
    .replace(/[^\p{L}\p{M}\p{Nd} _-]+/gu, ' ')
    .replace(/\s+/g, ' ')
    .trim();
  return cleaned === '' ? 'disk' : cleaned;
}

/** Joins path parts with the separator the base already uses. */
export function joinPath(base: string, ...parts: string[]): string {
  const separator = base.includes('\\') ? '\\' : '/';
  return [base.replace(/[\\/]+$/, ''), ...parts].join(separator);
}
