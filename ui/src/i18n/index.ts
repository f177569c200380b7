import { useSyncExternalStore } from 'react';
import { currentLanguage, subscribeLanguage } from './runtime';

export { LANGUAGES, normaliseLanguage, type Language, type LanguageCode } from './languages';
export {
  msg,
  setLanguage,
  currentLocale,
  currentLanguage,
  subscribeLanguage,
  initLanguage,
  type MessageVars,
} from './runtime';
export {
  formatCount,
  isolate,
  formatSize,
  formatRate,
  formatPercent,
  formatTemperature,
  formatHours,
  formatDuration,
  formatEta,
  fileTimeToDate,
  dateStamp,
  safeName,
  joinPath,
} from './format';
export { diskKind, diskIcon, type DiskIcon, type DiskKindFields } from './disk';
export { joinLabel } from './label';
export { PHRASE_BREAK } from './phrases';

/** The current interface language; a component using it renders again when it changes. */
export function useLanguage() {
  return useSyncExternalStore(subscribeLanguage, currentLanguage, currentLanguage);
}
