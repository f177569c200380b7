// A stand-in backend for a plain browser. Its samples are chosen so that every screen can
// be reached in every state: a healthy, a slow and a failing disk; a destination that lies
// on the source and one too small; damaged, partial and deleted files; a destination that
// fills up during a copy or a save; and jobs that can be stopped part way.
import type {
  AboutInfo,
  AnalysisSummary,
  AnalyzeProgress,
  Args,
  CopyResult,
  CopySnapshot,
  DiskEntry,
  ExistingCopy,
  FileEntry,
  FolderEntry,
  FolderListing,
  HealthReport,
  SaveResult,
  SelectionSummary,
  SmartReport,
  TargetEntry,
  TrailEntry,
} from "./types";

type Handler = (payload: unknown) => void;

const GB = 1_000_000_000;

export const DEMO_DISKS: DiskEntry[] = [
  {
    path: "/dev/sdb",
    name: "SanDisk Cruzer Blade",
    size: 32_015_679_488,
    bus: "usb",
    removable: true,
    system: false,
    serial: "4C530001230817116394",
    letters: ["/media/ana/PENDRIVE"],
    fs: ["FAT32"],
    used: 21_437_000_000,
  },
  {
    path: "/dev/sdc",
    name: "WD Elements 25A2",
    size: 1_000_170_586_112,
    bus: "usb",
    removable: false,
    system: false,
    serial: "WX31A84K2NPL",
    letters: ["/media/ana/Fotos da família"],
    fs: ["NTFS"],
    used: 712_004_000_000,
  },
  {
    path: "/dev/mmcblk0",
    name: "SD SC64G",
    size: 63_864_569_856,
    bus: "sd",
    removable: true,
    system: false,
    serial: "0x9a3c51e2",
    letters: [],
    fs: [],
    used: null,
  },
];

const VERDICTS: Record<string, "healthy" | "slow" | "failing"> = {
  "/dev/sdb": "healthy",
  "/dev/sdc": "slow",
  "/dev/mmcblk0": "failing",
};

function targetsFor(source: string | null): TargetEntry[] {
  return [
    {
      root: "/",
      label: "",
      fs: "ext4",
      total: 512 * GB,
      free: 201_300_000_000,
      removable: false,
      on_source: false,
      folder: "/",
      writable: true,
    },
    {
      root: "/media/ana/Backup",
      label: "Backup",
      fs: "NTFS",
      total: 2000 * GB,
      free: 1_288_000_000_000,
      removable: false,
      on_source: false,
      folder: "/media/ana/Backup",
      writable: true,
    },
    {
      // Too small for every sample disk, and the source itself when the pen drive is chosen.
      root: "/media/ana/PENDRIVE",
      label: "PENDRIVE",
      fs: "FAT32",
      total: 32 * GB,
      free: 10_578_000_000,
      removable: true,
      on_source: source === "/dev/sdb",
      folder: "/media/ana/PENDRIVE",
      writable: true,
    },
  ];
}

const SMART_NONE: SmartReport = {
  unavailable: "not-supported",
  kind: "",
  verdict: "",
  power_on_hours: null,
  temperature_c: null,
  findings: [],
  attributes: [],
};

const SMART_SLOW: SmartReport = {
  unavailable: null,
  kind: "ata",
  verdict: "attention",
  power_on_hours: 18_412,
  temperature_c: 41,
  findings: [{ code: "reallocated", severity: "attention", n: 24, name: "" }],
  attributes: [
    { id: 1, name: "Raw_Read_Error_Rate", current: 200, worst: 200, threshold: 51, raw: 12 },
    { id: 5, name: "Reallocated_Sector_Ct", current: 198, worst: 198, threshold: 140, raw: 24 },
    { id: 9, name: "Power_On_Hours", current: 75, worst: 75, threshold: 0, raw: 18_412 },
    { id: 194, name: "Temperature_Celsius", current: 109, worst: 96, threshold: null, raw: 41 },
    { id: 197, name: "Current_Pending_Sector", current: 200, worst: 200, threshold: 0, raw: 0 },
  ],
};

/** Where each sample file sits: volume key, folder names below its root, and the file. */
interface DemoFile extends FileEntry {
  vol: string;
  path: string[];
}

const FILETIME_2023 = 133_268_000_000_000_000;
const FILETIME_2024 = 133_580_000_000_000_000;

function file(
  id: number,
  vol: string,
  path: string[],
  name: string,
  size: number,
  kind: FileEntry["kind"],
  state: FileEntry["state"],
  deleted = false,
  mtime = FILETIME_2024,
): DemoFile {
  const dot = name.lastIndexOf(".");
  return {
    id,
    vol,
    path,
    name,
    ext: dot > 0 ? name.slice(dot + 1).toLowerCase() : "",
    folder: path.join("/"),
    size,
    mtime,
    kind,
    state,
    deleted,
    selected: false,
  };
}

/** An image whose name holds "-<n>-fotos" (for example "camera-100000-fotos.img") adds n photos in one folder. */
function bulkPhotos(image: string): number {
  const m = /-(\d{1,7})-fotos/.exec(image);
  return m ? Number(m[1]) : 0;
}

/** An image whose name holds "nomes-longos" adds files deep in folders with long names, for layout checks. */
function longNames(image: string): DemoFile[] {
  if (!image.includes("nomes-longos")) return [];
  const deep = ["Documentos", "Fotografias da família Albuquerque de Vasconcelos", "Viagem ao Japão e à Coreia do Sul — álbum digitalizado 2019"];
  return [
    file(20, "v1", deep, "Fotografia digitalizada do casamento dos avós na igreja de Santa Maria de Belém, 1962.jpg", 6_204_331, "photo", "intact"),
    file(21, "v1", deep, "家族旅行・京都と奈良の寺院めぐり・二〇一九年秋の写真アルバム.jpg", 3_104_002, "photo", "damaged"),
    file(22, "v1", deep, "صور العائلة في حديقة المنزل القديم بالإسكندرية.png", 2_331_870, "photo", "intact"),
  ];
}

function makeFiles(deletedDir: string, orphansDir: string, carvedDir: string | null, bulk = 0): DemoFile[] {
  const files = [
    file(0, "v1", ["DCIM", "100CANON"], "IMG_0412.JPG", 4_812_331, "photo", "intact"),
    file(1, "v1", ["DCIM", "100CANON"], "IMG_0413.JPG", 5_104_002, "photo", "damaged"),
    file(2, "v1", [deletedDir, "DCIM"], "VID_0007.MP4", 184_220_117, "video", "intact", true),
    file(3, "v1", ["Documentos"], "Orçamento 2024.xlsx", 48_210, "document", "intact", false, FILETIME_2023),
    file(4, "v1", ["Documentos"], "Tese — versão final.docx", 2_331_870, "document", "damaged"),
    file(5, "v1", [deletedDir], "notas.txt", 1_204, "document", "intact", true),
    // A name that looks like markup must show as the characters it is.
    file(6, "v1", [orphansDir], "<b>não</b> é HTML & \u202Eexe.txt", 3_000, "other", "intact", true, 0),
  ];
  for (let i = 0; i < bulk; i++) {
    const id = 1000 + i;
    files.push(file(id, "v1", ["DCIM", "Camera"], `IMG_${String(i + 1).padStart(6, "0")}.JPG`, 2_000_000 + ((i * 7919) % 3_000_000), "photo", i % 97 === 5 ? "damaged" : "intact"));
  }
  if (carvedDir !== null) {
    files.push(file(7, "carved", ["jpg"], "f0004096.jpg", 2_048_000, "photo", "partial", false, 0));
    files.push(file(8, "carved", ["zip"], "f0091136.zip", 71_650_304, "other", "partial", false, 0));
  }
  return files;
}

function preview(f: DemoFile): string | null {
  if (f.kind !== "photo" || f.state === "partial") return null;
  const hue = (f.id * 67) % 360;
  const svg =
    `<svg xmlns="http://www.w3.org/2000/svg" width="160" height="120">` +
    `<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1">` +
    `<stop offset="0" stop-color="hsl(${hue},60%,62%)"/><stop offset="1" stop-color="hsl(${(hue + 50) % 360},70%,40%)"/>` +
    `</linearGradient></defs><rect width="160" height="120" fill="url(#g)"/>` +
    `<circle cx="116" cy="36" r="14" fill="#fff" opacity=".8"/>` +
    `<path d="M0 120 L52 62 L88 96 L112 74 L160 120Z" fill="#000" opacity=".25"/></svg>`;
  return "data:image/svg+xml;base64," + btoa(svg);
}

function reject(detail: string): Promise<never> {
  // The window refuses a call with a plain text; the demo does the same.
  return Promise.reject(detail);
}

function missing(cmd: string, args: Args, keys: string[]): string | null {
  for (const k of keys) {
    if (args[k] === undefined || args[k] === null) {
      return `invalid args \`${k}\` for command \`${cmd}\`: command ${cmd} missing required key ${k}`;
    }
  }
  return null;
}

const REQUIRED: Record<string, string[]> = {
  free_space: ["path"],
  check_health: ["path"],
  start_copy: ["source", "image", "fragile"],
  existing_copy: ["image"],
  analyze: ["image", "deletedDir", "orphansDir"],
  folder: ["key", "query", "limit"],
  preview: ["id"],
  save: ["dest", "partitionDir"],
  write_report: ["dest", "name", "text"],
  select: ["ids", "on"],
  open_path: ["path"],
  show_path: ["path"],
};

const CELLS = 640;

class DemoBackend {
  readonly samplePaths = {
    folder: "/media/ana/Backup/Recuperação",
    image: "/media/ana/Backup/Dunmarrow/SanDisk Cruzer Blade-30817116394.img",
  };

  /** Tick of the simulated jobs; tests shorten it. */
  tickMs = typeof window !== "undefined" && typeof window.__qzDemoTick === "number" ? window.__qzDemoTick : 120;

  private handlers = new Map<string, Handler>();
  private cancelled = false;
  private files: DemoFile[] = [];
  private hasScan = false;
  private hasMap = true;
  private images = new Map<string, ExistingCopy>();
  /** Each image's map, so a copy that was paused goes on where it stopped, as a mapfile does. */
  private maps = new Map<string, string[]>();
  /** Files each destination already holds, so a continued save skips them. */
  private savedTo = new Map<string, Set<number>>();

  /** One handler per event name: a new subscription replaces the previous one. */
  on(event: string, handler: Handler): () => void {
    this.handlers.set(event, handler);
    return () => {
      if (this.handlers.get(event) === handler) this.handlers.delete(event);
    };
  }

  private emit(event: string, payload: unknown): void {
    this.handlers.get(event)?.(payload);
  }

  private sleep(): Promise<void> {
    return new Promise((r) => setTimeout(r, this.tickMs));
  }

  call(cmd: string, args: Args): Promise<unknown> {
    const miss = missing(cmd, args, REQUIRED[cmd] ?? []);
    if (miss) return reject(miss);
    switch (cmd) {
      case "disks":
        return this.later(DEMO_DISKS.map((d) => ({ ...d, letters: [...d.letters], fs: [...d.fs] })));
      case "targets":
        return this.later(targetsFor((args.source as string | null) ?? null));
      case "free_space":
        return this.freeSpace(args.path as string, (args.source as string | null) ?? null);
      case "check_health":
        return this.checkHealth(args.path as string);
      case "start_copy":
        return this.startCopy(args.source as string, args.image as string);
      case "existing_copy":
        return this.later(this.images.get(args.image as string) ?? null);
      case "stop":
        this.cancelled = true;
        return Promise.resolve(null);
      case "analyze":
        return this.analyze(
          args.image as string,
          args.deletedDir as string,
          args.orphansDir as string,
          (args.carvedDir as string | null) ?? null,
        );
      case "folder":
        return this.folder(args.key as string, (args.kind as string | null) ?? null, args.query as string, args.limit as number, (args.start as number | undefined) ?? 0);
      case "select":
        return this.select((args.folder as string | null) ?? null, args.ids as number[], args.on as boolean);
      case "selection":
        return this.needScan(() => this.summary());
      case "preview": {
        const f = this.files.find((x) => x.id === args.id);
        return this.needScan(() => (f ? preview(f) : null));
      }
      case "save":
        return this.save(args.dest as string);
      case "write_report": {
        const dest = (args.dest as string).replace(/[\\/]+$/, "");
        return this.later(`${dest}/${args.name as string}.txt`);
      }
      case "open_path":
      case "show_path":
        return Promise.resolve(null);
      case "about":
        return this.later<AboutInfo>({ version: "0.1.0", admin: true });
      default:
        return reject(`Command ${cmd} not found`);
    }
  }

  private later<T>(value: T): Promise<T> {
    return new Promise((r) => setTimeout(() => r(value), Math.min(this.tickMs, 60)));
  }

  private needScan<T>(f: () => T): Promise<T> {
    if (!this.hasScan) return Promise.reject({ code: "no-scan", detail: "" });
    return this.later(f());
  }

  private freeSpace(path: string, source: string | null): Promise<TargetEntry> {
    const match = targetsFor(source)
      .filter((t) => path === t.root || path.startsWith(t.root.endsWith("/") ? t.root : t.root + "/"))
      .sort((a, b) => b.root.length - a.root.length)[0];
    if (!match) return Promise.reject({ code: "not-found", detail: path });
    return this.later({ ...match, holds: "nothing" as const });
  }

  private async checkHealth(path: string): Promise<HealthReport> {
    this.cancelled = false;
    const disk = DEMO_DISKS.find((d) => d.path === path);
    const verdict = VERDICTS[path] ?? "healthy";
    const total = 48;
    let errors = 0;
    let done = 0;
    for (; done < total; done++) {
      if (this.cancelled) break;
      await this.sleep();
      if (verdict === "failing" && done % 9 === 4) errors++;
      this.emit("health", { done: done + 1, total });
    }
    return {
      verdict,
      probe: verdict,
      tried: done,
      errors,
      slow: verdict === "slow" ? 7 : verdict === "failing" ? 3 : 0,
      lost: false,
      cancelled: this.cancelled,
      bytes_per_sec: verdict === "healthy" ? 38_400_000 : verdict === "slow" ? 4_100_000 : 912_000,
      slowest_ms: verdict === "healthy" ? 46 : verdict === "slow" ? 2_870 : 9_410,
      size: disk?.size ?? 64 * 1024 * 1024,
      smart: verdict === "slow" ? SMART_SLOW : SMART_NONE,
    };
  }

  private snapshot(size: number, cells: string[], phase: CopySnapshot["phase"], pos: number, elapsed: number, errors: number): CopySnapshot {
    const per = size / CELLS;
    const count = (c: string) => Math.round(cells.filter((x) => x === c).length * per);
    const bad = count("-");
    return {
      phase,
      size,
      finished: count("+"),
      non_tried: count("?"),
      non_trimmed: count("*"),
      non_scraped: count("/"),
      bad,
      bad_areas: cells.filter((x, i) => x === "-" && cells[i - 1] !== "-").length,
      pos,
      cells: cells.join(""),
      rate: elapsed > 0 ? (count("+") / elapsed) : null,
      elapsed_secs: elapsed,
      errors,
      last_good_secs: elapsed,
    };
  }

  private async startCopy(source: string, image: string): Promise<CopyResult> {
    this.cancelled = false;
    const disk = DEMO_DISKS.find((d) => d.path === source);
    const size = disk?.size ?? 64 * 1024 * 1024;
    const failing = VERDICTS[source] === "failing";
    // A folder named "cheio" runs out of room at 40 %: the sample volumes too small for a disk
    // can no longer be chosen, so a roomy place has to fill up during the copy.
    const fullAt = /[\\/]cheio[\\/]/.test(image) ? Math.floor(CELLS * 0.4) : -1;
    const saved = this.maps.get(image);
    const cells: string[] = saved ?? Array(CELLS).fill("?");
    this.maps.set(image, cells);
    const badCells = new Set<number>();
    if (failing) for (const start of [131, 132, 133, 377, 378, 502]) badCells.add(start);
    let errors = 0;
    let elapsed = 0;
    let pos = 0;
    const step = 16;
    const finish = (outcome: CopyResult["outcome"], phase: CopySnapshot["phase"]): CopyResult => {
      const last = this.snapshot(size, cells, phase, pos, elapsed, errors);
      const prev = this.images.get(image);
      this.images.set(image, {
        finished: last.finished,
        size: Math.max(prev?.size ?? 0, last.finished),
        complete: outcome === "completed",
      });
      this.emit("copy", last);
      return { outcome, image, last };
    };
    for (let i = 0; i < CELLS; i += step) {
      if (this.cancelled) return finish("cancelled", "copying");
      if (fullAt >= 0 && i >= fullAt) return finish("destination-full", "copying");
      if (cells.slice(i, i + step).every((c) => c !== "?")) continue;
      await this.sleep();
      elapsed++;
      for (let j = i; j < i + step; j++) {
        if (badCells.has(j)) {
          cells[j] = "*";
          errors++;
        } else cells[j] = "+";
      }
      pos = Math.min(size, Math.round((i + step) * (size / CELLS)));
      this.emit("copy", this.snapshot(size, cells, "copying", pos, elapsed, errors));
    }
    if (failing) {
      for (const [phase, from, to] of [
        ["trimming", "*", "/"],
        ["scraping", "/", "-"],
      ] as const) {
        for (const j of badCells) {
          if (this.cancelled) return finish("cancelled", phase);
          await this.sleep();
          elapsed++;
          if (cells[j] === from) cells[j] = to;
          pos = Math.round(j * (size / CELLS));
          this.emit("copy", this.snapshot(size, cells, phase, pos, elapsed, errors));
        }
      }
    }
    return finish("completed", "finished");
  }

  private async analyze(image: string, deletedDir: string, orphansDir: string, carvedDir: string | null): Promise<AnalysisSummary> {
    this.cancelled = false;
    this.hasScan = false;
    if (!image.trim()) return Promise.reject({ code: "not-found", detail: image });
    if (/\.(txt|jpg|png)$/i.test(image)) return Promise.reject({ code: "invalid", detail: "" });
    const stages: [AnalyzeProgress["stage"], number][] = [
      ["partitions", 2],
      ["files", 6],
      ["check", 5],
    ];
    if (carvedDir !== null) stages.push(["carve", 40]);
    let cancelledDeep = false;
    let scannedDeep = 0;
    const imageSize = 32_015_679_488;
    for (const [stage, total] of stages) {
      for (let done = 0; done <= total; done++) {
        if (stage === "carve" && this.cancelled) {
          cancelledDeep = true;
          break;
        }
        await this.sleep();
        if (stage === "carve") scannedDeep = Math.round((imageSize * done) / total);
        this.emit("analyze", { stage, done, total, found: stage === "carve" ? Math.floor(done / 16) : done * 1000 });
      }
    }
    this.files = [...makeFiles(deletedDir, orphansDir, carvedDir, bulkPhotos(image)), ...longNames(image)];
    // A formatted card: its file system is there and lists nothing; only the deep search finds files.
    if (image.includes("formatado")) this.files = this.files.filter((f) => f.vol === "carved");
    // A Linux disk: one ext4 partition, which is found and not read; only the deep search finds files.
    const linux = image.includes("linux");
    if (linux) this.files = this.files.filter((f) => f.vol === "carved");
    this.hasMap = !image.includes("sem-mapa");
    if (!this.hasMap) for (const f of this.files) if (f.state !== "partial") f.state = "unchecked";
    this.hasScan = true;
    const carved = this.files.filter((f) => f.vol === "carved");
    const fs = this.files.filter((f) => f.vol === "v1");
    const by = (k: keyof DemoFile, v: unknown) => this.files.filter((f) => f[k] === v).length;
    const foundDeep = cancelledDeep ? carved.length - 1 : carved.length;
    if (cancelledDeep) this.files = this.files.filter((f) => f.id !== 8);
    return {
      volumes: [
        // The long names' card has a folder cut at the format's limit.
        ...(linux
          ? []
          : [{ key: "v1", number: 1, fs: "FAT32", size: imageSize - 4_194_304, files: fs.length, bytes: fs.reduce((a, f) => a + f.size, 0), damaged_records: 2, fallbacks: [], incomplete: image.includes("nomes-longos") ? 1 : 0, incomplete_folders: image.includes("nomes-longos") ? ["DCIM/100CANON"] : [] }]),
        ...(carvedDir !== null && foundDeep > 0
          ? [{ key: "carved", number: 0, fs: "carved", size: imageSize, files: foundDeep, bytes: 2_048_000, damaged_records: 0, fallbacks: [], incomplete: carved.filter((f) => f.state === "partial" && this.files.includes(f)).length }]
          : []),
      ],
      unsupported: linux ? [[1, "ext4", imageSize]] : [[2, "unknown", 1_048_576]],
      folders: fs.length > 0 ? 6 : 0,
      files: this.files.length,
      bytes: this.files.reduce((a, f) => a + f.size, 0),
      deleted: by("deleted", true),
      carved: foundDeep,
      deep: carvedDir !== null ? { scanned: cancelledDeep ? scannedDeep : imageSize, found: foundDeep, cancelled: cancelledDeep } : null,
      photo: by("kind", "photo"),
      video: by("kind", "video"),
      document: by("kind", "document"),
      other: by("kind", "other"),
      intact: by("state", "intact"),
      damaged: by("state", "damaged"),
      partial: by("state", "partial"),
      unchecked: by("state", "unchecked"),
      has_map: this.hasMap,
      image_size: imageSize,
      copied: this.hasMap ? imageSize - 3 * 100_000_000 : imageSize,
    };
  }

  private folderKey(vol: string, path: string[]): string {
    return [vol, ...path].join("/");
  }

  private under(f: DemoFile, key: string): boolean {
    if (key === "") return true;
    const full = this.folderKey(f.vol, f.path);
    return full === key || full.startsWith(key + "/");
  }

  private folder(key: string, kind: string | null, query: string, limit: number, start: number): Promise<FolderListing> {
    return this.needScan(() => {
      const known = key === "" || this.files.some((f) => this.under(f, key));
      const k = known ? key : "";
      const parts = k === "" ? [] : k.split("/");
      const trail: TrailEntry[] = parts.map((name, i) => ({ key: parts.slice(0, i + 1).join("/"), name: i === 0 ? (name === "carved" ? "carved" : "FAT32") : name }));
      const below = this.files.filter((f) => this.under(f, k));
      const folders: FolderEntry[] = [];
      if (!query && start === 0) {
        const seen = new Map<string, DemoFile[]>();
        for (const f of below) {
          const full = [f.vol, ...f.path];
          if (full.length <= parts.length) continue;
          const child = full.slice(0, parts.length + 1).join("/");
          const group = seen.get(child);
          if (group) group.push(f);
          else seen.set(child, [f]);
        }
        for (const [childKey, fs] of seen) {
          const name = childKey.split("/").pop() ?? childKey;
          folders.push({
            key: childKey,
            name: parts.length === 0 ? (name === "carved" ? "carved" : "FAT32") : name,
            count: fs.length,
            bytes: fs.reduce((a, f) => a + f.size, 0),
            selected: fs.filter((f) => f.selected).length,
            has_folders: fs.some((f) => [f.vol, ...f.path].length > parts.length + 1),
          });
        }
      }
      const q = query.toLowerCase();
      const matching = below.filter(
        (f) =>
          (kind === null || f.kind === kind) &&
          (q ? f.name.toLowerCase().includes(q) : this.folderKey(f.vol, f.path) === k),
      );
      return {
        key: k,
        trail,
        folders,
        files: matching.slice(start, start + limit).map(({ vol: _v, path: _p, ...entry }) => ({ ...entry })),
        total: matching.length,
        selected: below.filter((f) => f.selected).length,
        count: below.length,
        start,
      };
    });
  }

  private summary(): SelectionSummary {
    const sel = this.files.filter((f) => f.selected);
    const n = (s: string) => sel.filter((f) => f.state === s).length;
    return {
      files: sel.length,
      bytes: sel.reduce((a, f) => a + f.size, 0),
      intact: n("intact"),
      damaged: n("damaged"),
      partial: n("partial"),
      unchecked: n("unchecked"),
      deleted: sel.filter((f) => f.deleted).length,
    };
  }

  private select(folder: string | null, ids: number[], on: boolean): Promise<SelectionSummary> {
    return this.needScan(() => {
      for (const f of this.files) {
        if ((folder !== null && this.under(f, folder)) || ids.includes(f.id)) f.selected = on;
      }
      return this.summary();
    });
  }

  private async save(dest: string): Promise<SaveResult> {
    if (!this.hasScan) return Promise.reject({ code: "no-scan", detail: "" });
    this.cancelled = false;
    const sel = this.files.filter((f) => f.selected);
    const bytesTotal = sel.reduce((a, f) => a + f.size, 0);
    const fullAfter = dest.startsWith("/media/ana/PENDRIVE") ? Math.ceil(sel.length / 2) : -1;
    const failed: string[] = [];
    const reasons: string[] = [];
    const faulty: SaveResult["faulty_files"] = [];
    // Relative names as the backend writes them, joined by "\\".
    const rel = (f: { path: string[]; name: string }) => [...f.path, f.name].join("\\");
    const noteFaulty = (f: (typeof sel)[number]) => {
      if (f.state === "damaged" || f.state === "partial") faulty.push({ name: rel(f), state: f.state });
    };
    const done = this.savedTo.get(dest) ?? new Set<number>();
    this.savedTo.set(dest, done);
    let copied = 0;
    let skipped = 0;
    let skippedBytes = 0;
    let copiedBytes = 0;
    let bytesDone = 0;
    let i = 0;
    const result = (extra: Partial<SaveResult>): SaveResult => ({
      copied,
      copied_bytes: copiedBytes,
      skipped,
      errors: failed.length,
      failed,
      disk_full: false,
      cancelled: false,
      dest,
      elapsed_secs: i * 2,
      faulty: faulty.length,
      faulty_files: faulty,
      skipped_bytes: skippedBytes,
      reasons,
      ...extra,
    });
    for (; i < sel.length; i++) {
      if (this.cancelled) return result({ cancelled: true });
      if (i === fullAfter) return result({ disk_full: true });
      const f = sel[i]!;
      if (done.has(f.id)) {
        skipped++;
        skippedBytes += f.size;
        noteFaulty(f);
        bytesDone += f.size;
        continue;
      }
      for (let part = 0; part < 4; part++) {
        await this.sleep();
        this.emit("save", {
          files_done: i,
          files_total: sel.length,
          bytes_done: bytesDone + Math.round((f.size * part) / 4),
          bytes_total: bytesTotal,
          current: rel(f),
        });
      }
      bytesDone += f.size;
      if (f.name.startsWith("Tese")) {
        failed.push(rel(f));
        if (reasons.length < 20) reasons.push(`${dest}/${rel(f).replaceAll("\\", "/")}: the destination refuses this name (Invalid argument (os error 22))`);
      }
      else {
        copied++;
        noteFaulty(f);
        copiedBytes += f.size;
        done.add(f.id);
      }
    }
    this.emit("save", { files_done: sel.length, files_total: sel.length, bytes_done: bytesTotal, bytes_total: bytesTotal, current: "" });
    return result({});
  }
}

export const demoBackend = new DemoBackend();
