// The backend's replies and event payloads, as the page receives them (parsed JSON).
// Only the fields the page reads are declared; the backend sends more.

export type BusKind = "usb" | "sata" | "nvme" | "sd" | "scsi" | "virtual" | "other";

export interface DiskEntry {
  path: string;
  name: string;
  size: number;
  bus: BusKind | string;
  removable: boolean;
  system: boolean;
  serial: string;
  letters: string[];
  fs: string[];
  used: number | null;
}

export interface TargetEntry {
  root: string;
  label: string;
  fs: string;
  total: number;
  free: number;
  removable: boolean;
  on_source: boolean;
  /** Where the program's folders go on this volume for the user: its root, or the home on the volume holding it. */
  folder: string;
  /** The user may write there; for `free_space`, in the folder asked about. */
  writable: boolean;
  /** `free_space` only: what the folder holds for a save of the current analysis. */
  holds?: "nothing" | "this-source" | "other";
}

export type Verdict = "healthy" | "slow" | "failing";

export interface SmartFinding {
  code: string;
  severity: "good" | "attention" | "bad" | string;
  n: number;
  name: string;
}

export interface SmartAttribute {
  id: number;
  name: string;
  current: number;
  worst: number;
  threshold: number | null;
  raw: number;
}

export interface SmartReport {
  unavailable: string | null;
  kind: string;
  verdict: "good" | "attention" | "bad" | "";
  power_on_hours: number | null;
  temperature_c: number | null;
  findings: SmartFinding[];
  attributes: SmartAttribute[];
}

export interface HealthReport {
  verdict: Verdict;
  probe: Verdict;
  tried: number;
  errors: number;
  slow: number;
  lost: boolean;
  cancelled: boolean;
  bytes_per_sec: number | null;
  slowest_ms: number;
  size: number;
  smart: SmartReport;
}

export interface HealthProgress {
  done: number;
  total: number;
}

export type ImagingPhase = "copying" | "trimming" | "scraping" | "retrying" | "finished";

export interface CopySnapshot {
  phase: ImagingPhase;
  size: number;
  finished: number;
  non_tried: number;
  non_trimmed: number;
  non_scraped: number;
  bad: number;
  bad_areas: number;
  pos: number;
  cells: string;
  rate: number | null;
  elapsed_secs: number;
  errors: number;
  last_good_secs: number;
}

export type CopyOutcome = "completed" | "cancelled" | "device-lost" | "destination-full";

export interface CopyResult {
  outcome: CopyOutcome;
  image: string;
  last: CopySnapshot;
}

export interface ExistingCopy {
  finished: number;
  size: number;
  complete: boolean;
}

export interface VolumeSummary {
  key: string;
  number: number;
  fs: string;
  size: number;
  files: number;
  bytes: number;
  damaged_records: number;
  fallbacks: string[];
  /** Files, and folders cut at their format's limit, known to be incomplete. */
  incomplete?: number;
  /** The folders that could not be read whole, as paths in the volume joined by "\\" ("" for its root). */
  incomplete_folders?: string[];
}

export interface DeepResult {
  scanned: number;
  found: number;
  cancelled: boolean;
}

export interface AnalysisSummary {
  volumes: VolumeSummary[];
  /** [number, name, size] */
  unsupported: [number, string, number][];
  folders: number;
  files: number;
  bytes: number;
  deleted: number;
  carved: number;
  deep: DeepResult | null;
  photo: number;
  video: number;
  document: number;
  other: number;
  intact: number;
  damaged: number;
  partial: number;
  unchecked: number;
  has_map: boolean;
  image_size: number;
  copied: number;
  /**
   * The deleted-files folder's name at the volumes' roots: the one asked for, or the next free
   * "NAME (2)"… when a live folder of the user's own holds it.
   */
  deleted_dir?: string;
}

export type AnalyzeStage = "partitions" | "files" | "check" | "carve";

export interface AnalyzeProgress {
  stage: AnalyzeStage | string;
  done: number;
  total: number;
  found: number;
}

export type FileKind = "photo" | "video" | "document" | "other";
export type FileState = "intact" | "damaged" | "partial" | "unchecked";

export interface TrailEntry {
  key: string;
  name: string;
}

export interface FolderEntry {
  key: string;
  name: string;
  count: number;
  bytes: number;
  selected: number;
  has_folders: boolean;
}

export interface FileEntry {
  id: number;
  name: string;
  ext: string;
  folder: string;
  size: number;
  mtime: number;
  kind: FileKind;
  state: FileState;
  deleted: boolean;
  selected: boolean;
}

export interface FolderListing {
  key: string;
  trail: TrailEntry[];
  folders: FolderEntry[];
  files: FileEntry[];
  total: number;
  selected: number;
  count: number;
  /** The place of files[0] among the matching files, as asked. */
  start: number;
}

export interface SelectionSummary {
  files: number;
  bytes: number;
  intact: number;
  damaged: number;
  partial: number;
  unchecked: number;
  deleted: number;
}

export interface SaveResult {
  copied: number;
  copied_bytes: number;
  skipped: number;
  /** The bytes of the files found saved already, by this source's save stopped or run before. */
  skipped_bytes?: number;
  errors: number;
  failed: string[];
  disk_full: boolean;
  cancelled: boolean;
  dest: string;
  elapsed_secs: number;
  /** Files now in the destination whose state is damaged or partial. */
  faulty: number;
  /** The first of them (at most 1,000), by relative name as in `failed`. */
  faulty_files: { name: string; state: "damaged" | "partial" }[];
  /** Why files failed, each reason once (at most 20): the refused folder or file, a destination that stopped accepting writes. */
  reasons?: string[];
}

export interface SaveProgress {
  files_done: number;
  files_total: number;
  bytes_done: number;
  bytes_total: number;
  current: string;
}

export interface AboutInfo {
  version: string;
  admin: boolean;
  /** Present when disks cannot be read because the system's password tool is not installed. */
  no_password_tool?: boolean;
}

/** The page's error value: the backend's command error, or a refusal turned into one. */
export interface PageError {
  code: string;
  detail: string;
}

/** Payload of each backend event, by event name. */
export interface EventPayloads {
  health: HealthProgress;
  copy: CopySnapshot;
  analyze: AnalyzeProgress;
  save: SaveProgress;
}
export type EventName = keyof EventPayloads;

/** Argument objects of the commands; the key order is the order the page sends. */
export type Args = Record<string, unknown>;
