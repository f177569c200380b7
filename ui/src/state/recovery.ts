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
 * Merges a patch into the record. With `when`, the patch applies only while the record still
 * passes it, so a late reply cannot land in a record that was replaced meanwhile.
 */
export type MergeRecovery = (patch: RecoveryPatch, when?: (state: RecoveryState) => boolean) => void;

/** Holds while the record is the one that was current when a job started. */
export function sameRecord(state: RecoveryState): (current: RecoveryState) => boolean {
  const startedAt = state.startedAt;
  return (current) => current.startedAt === startedAt;
}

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
export function mergeRecovery(state: RecoveryState, patch: RecoveryPatch): RecoveryState {
  const next = { ...state };
  for (const key of Object.keys(patch) as (keyof RecoveryState)[]) {
    if (patch[key] !== undefined) (next as Record<string, unknown>)[key] = patch[key];
  }
  return next;
}
