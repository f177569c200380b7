// The record of the recovery in progress. It lives in memory only: closing the window ends it.
import type {
  AnalysisSummary,
  CopyResult,
  DiskEntry,
  HealthReport,
  SaveResult,
} from "../backend/types";

export interface RecoveryState {
  disk: DiskEntry | null;
  image: string | null;
  health: HealthReport | null;
  fragile: boolean;
  consentAt: Date | null;
  copy: CopyResult | null;
  summary: AnalysisSummary | null;
  saveDest: string | null;
  saved: SaveResult | null;
  reportPath: string | null;
  startedAt: Date;
}

export type RecoveryPatch = Partial<RecoveryState>;

/**
 * Names one recovery record. Every record starts with its own `startedAt` object, so that
 * object tells a record from the one that replaced it, even within the same millisecond.
 */
export type RecordTag = RecoveryState["startedAt"];

/**
 * Merges a patch into the record. With a tag, the patch belongs to that record only: when
 * another disk or image has replaced it meanwhile (a late reply), the patch is dropped.
 */
export type MergeRecovery = (patch: RecoveryPatch, record?: RecordTag) => void;

export function newRecoveryState(now: Date = new Date()): RecoveryState {
  return {
    disk: null,
    image: null,
    health: null,
    fragile: false,
    consentAt: null,
    copy: null,
    summary: null,
    saveDest: null,
    saved: null,
    reportPath: null,
    startedAt: now,
  };
}

/** A shallow merge of the keys given; keys that are absent keep their value. */
export function mergeRecovery(state: RecoveryState, patch: RecoveryPatch, record?: RecordTag): RecoveryState {
  if (record !== undefined && record !== state.startedAt) return state;
  const next = { ...state };
  for (const key of Object.keys(patch) as (keyof RecoveryState)[]) {
    if (patch[key] !== undefined) (next as Record<string, unknown>)[key] = patch[key];
  }
  return next;
}
