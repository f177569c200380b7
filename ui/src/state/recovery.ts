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
  /**
   * How the latest run of the copy ended short of the end: paused by the user, or stopped by the
   * disk or the destination; null while it runs or once it is done. The rail tells it.
   */
  copyStop: "paused" | "stopped" | null;
  summary: AnalysisSummary | null;
  saveDest: string | null;
  saved: SaveResult | null;
  reportPath: string | null;
  /**
   * The folder names the analysis of this record was given, in the language of that moment: the
   * catalogue keeps them, so the deleted-files folder is told by this name, not by the current
   * language's, and a deep search started later sends the same ones.
   */
  folderNames: FolderNames | null;
  startedAt: Date;
}

export interface FolderNames {
  deleted: string;
  orphans: string;
}

export type RecoveryPatch = Partial<RecoveryState>;
/**
 * Names one recovery record. Every record starts with its own `startedAt` object, so that
 * object tells a record from the one that replaced it, even within the same millisecond.
 */
export type RecordTag = RecoveryState["startedAt"];

/**
 * What a patch belongs to: a record (its tag), or a test the record must still pass. A late
 * reply whose record was replaced meanwhile, or whose run a newer one superseded, is dropped.
 */
export type MergeGuard = RecordTag | ((state: RecoveryState) => boolean);

/** Merges a patch into the record, or drops it when its guard no longer holds. */
export type MergeRecovery = (patch: RecoveryPatch, guard?: MergeGuard) => void;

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
    copyStop: null,
    summary: null,
    saveDest: null,
    saved: null,
    reportPath: null,
    folderNames: null,
    startedAt: now,
  };
}

/** A shallow merge of the keys given; keys that are absent keep their value. */
export function mergeRecovery(state: RecoveryState, patch: RecoveryPatch, guard?: MergeGuard): RecoveryState {
  if (typeof guard === "function" ? !guard(state) : guard !== undefined && guard !== state.startedAt) return state;
  const next = { ...state };
  for (const key of Object.keys(patch) as (keyof RecoveryState)[]) {
    if (patch[key] !== undefined) (next as Record<string, unknown>)[key] = patch[key];
  }
  return next;
}
