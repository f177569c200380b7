// Rules of the analysis, file browser, save and report that do not need a screen.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { AnalysisSummary, DiskEntry, HealthReport, SaveResult, VolumeSummary } from "../../src/backend/types";
import { LANGUAGES, msg, setLanguage } from "../../src/i18n";
import { barFraction, currentTaskIndex, listedTasks, taskValue, techLine } from "../../src/screens/analysis/logic";
import { checkedOf, fileTooltip, folderSelectTarget, rootName, shownRoots } from "../../src/screens/files/logic";
import { visibleRows } from "../../src/screens/files/useVirtual";
import { type FolderHolds, freeSavePath, lastTwo, partitionPattern, pushRecent, recoveryReport, savePath } from "../../src/screens/report/recoveryReport";
import { newRecoveryState, type RecoveryState } from "../../src/state/recovery";

beforeEach(() => setLanguage("en", false));
afterEach(() => setLanguage("en", false));

const vol = (key: string, number: number, fs: string, files: number): VolumeSummary => ({
  key, number, fs, size: 1, files, bytes: 0, damaged_records: 0, fallbacks: [],
});

export const SUMMARY: AnalysisSummary = {
  volumes: [vol("v1", 1, "NTFS", 10)], unsupported: [], folders: 3, files: 10, bytes: 1000, deleted: 0, carved: 0,
  deep: null, photo: 4, video: 1, document: 3, other: 2, intact: 10, damaged: 0, partial: 0, unchecked: 0,
  has_map: true, image_size: 8_000_000_000, copied: 0,
};

const disk: DiskEntry = {
  path: "/dev/sdb", name: "WD Elements", size: 1_000_000_000_000, bus: "usb", removable: false,
  system: false, serial: "WX31", letters: [], fs: [], used: null,
};

describe("volume roots", () => {
  it("one volume is named by the disk and its file system, without a partition", () => {
    const roots = shownRoots(SUMMARY);
    expect(roots.map((r) => rootName(r, roots, disk))).toEqual(["WD Elements · NTFS"]);
    expect(roots.map((r) => rootName(r, roots, null))).toEqual(["Disk image · NTFS"]);
  });

  it("several volumes each carry their partition", () => {
    const s = { ...SUMMARY, volumes: [vol("a", 1, "FAT32", 2), vol("b", 3, "NTFS", 0)] };
    const roots = shownRoots(s);
    expect(roots.map((r) => rootName(r, roots, disk))).toEqual(["WD Elements · Partition \u20681\u2069 · FAT32", "WD Elements · Partition \u20683\u2069 · NTFS"]);
  });

  it("after a deep search with finds, empty volumes go and the carved files have their own root", () => {
    const s = { ...SUMMARY, carved: 5, deep: { scanned: 1, found: 5, cancelled: false }, volumes: [vol("a", 1, "FAT32", 2), vol("b", 2, "NTFS", 0), vol("c", 0, "carved", 5)] };
    const roots = shownRoots(s);
    expect(roots.map((r) => r.key)).toEqual(["a", "c"]);
    expect(roots.map((r) => rootName(r, roots, null))).toEqual(["Disk image · FAT32", "Found by content"]);
  });

  it("without carved files every volume is a root, even an empty one", () => {
    const s = { ...SUMMARY, volumes: [vol("a", 1, "FAT32", 2), vol("b", 2, "NTFS", 0)] };
    expect(shownRoots(s).map((r) => r.key)).toEqual(["a", "b"]);
  });
});

describe("check boxes", () => {
  it.each([
    [0, 5, "false", true],
    [2, 5, "mixed", true],
    [5, 5, "true", false],
    [0, 0, "false", false],
  ] as const)("%i of %i selected: %s, a click selects: %s", (selected, count, checked, target) => {
    expect(checkedOf(selected, count)).toBe(checked);
    expect(folderSelectTarget(selected, count)).toBe(target);
  });

  it("a file's tooltip is its folder and name, or the name alone", () => {
    expect(fileTooltip("DCIM/100CANON", "IMG_1.JPG")).toBe("DCIM/100CANON/IMG_1.JPG");
    expect(fileTooltip("", "IMG_1.JPG")).toBe("IMG_1.JPG");
  });
});

describe("analysis progress", () => {
  const p = (stage: string, done: number, total: number) => ({ stage, done, total, found: 0 });
  it.each([
    ["a summary fills the bar", p("files", 1, 2), SUMMARY, false, 1],
    ["first stage half done", p("partitions", 1, 2), null, false, 0.5 / 3],
    ["second stage done", p("files", 4, 4), null, false, 2 / 3],
    ["a zero total counts as nothing done", p("check", 5, 0), null, false, 2 / 3],
    ["the stages around a deep search take 2 %", p("check", 0, 1), null, true, (2 / 4) * 0.02],
    ["the deep search fills the bar by itself", p("carve", 1, 4), null, true, 0.25],
    ["an unknown stage counts as the first", p("other", 0, 1), null, false, 0],
  ] as const)("%s", (_n, progress, summary, deep, fraction) => {
    expect(barFraction(progress, summary, deep)).toBeCloseTo(fraction, 10);
  });

  it("lists the deep search only when one runs or ran", () => {
    expect(listedTasks(false, null)).toBe(3);
    expect(listedTasks(true, null)).toBe(4);
    expect(listedTasks(false, { ...SUMMARY, deep: { scanned: 0, found: 0, cancelled: false } })).toBe(4);
    expect(currentTaskIndex(p("check", 0, 1), null, 3)).toBe(2);
    expect(currentTaskIndex(p("check", 0, 1), SUMMARY, 3)).toBe(3);
  });

  it("task values with and without a summary", () => {
    const s = { ...SUMMARY, volumes: [vol("a", 1, "FAT32", 2), vol("b", 2, "NTFS", 8), vol("c", 0, "carved", 5)], deep: { scanned: 4_000_000_000, found: 5, cancelled: true } };
    expect([0, 1, 2, 3].map((i) => taskValue(i, p("x", 0, 0), s))).toEqual([
      msg("analise-particoes", { n: 2, fs: "FAT32, NTFS" }),
      msg("analise-pastas", { n: 3 }),
      msg("analise-conferidos", { n: 10 }),
      msg("analise-profunda-progresso", { pct: "50.0%", n: 5 }),
    ]);
    expect(taskValue(2, p("x", 0, 0), { ...SUMMARY, has_map: false })).toBe("image without copy map".replace("image without copy map", msg("analise-sem-mapa")));
    expect(taskValue(1, p("files", 50_000, 200_000), null)).toBe("50,000 / 200,000");
    expect(taskValue(0, p("files", 50_000, 200_000), null)).toBe("");
    expect(taskValue(0, p("partitions", 0, 1), null)).toBe("");
    expect(taskValue(3, p("carve", 1, 3), null)).toBe(msg("analise-profunda-progresso", { pct: "33.3%", n: 0 }));
  });

  it("the technical line names each volume in English words", () => {
    const s = { ...SUMMARY, volumes: [{ ...vol("a", 1, "NTFS", 12345), damaged_records: 2, fallbacks: ["mftmirr", "backup-boot"] }, vol("c", 0, "carved", 3)] };
    setLanguage("de", false);
    expect(techLine(s)).toBe("#1 NTFS 12.345 files, 2 damaged records, mftmirr+backup-boot | #0 carved 3 files");
    // A folder cut at its format's limit, or a file whose chain ends early, is counted.
    expect(techLine({ ...SUMMARY, volumes: [{ ...vol("a", 2, "exFAT", 21845), incomplete: 1 }] })).toBe("#2 exFAT 21.845 files, 1 incomplete");
  });
});

describe("windowed rows", () => {
  it.each([
    [0, 400, 40, 100_000, 2, [0, 12]],
    [40_000, 400, 40, 100_000, 2, [998, 1012]],
    [3_999_800, 400, 40, 100_000, 2, [99_993, 100_000]],
    [0, 400, 40, 0, 2, [0, 0]],
  ] as const)("scrolled to %i", (top, h, rowH, rows, spare, range) => {
    expect(visibleRows(top, h, rowH, rows, spare)).toEqual(range);
  });
});

describe("save", () => {
  const now = new Date(2026, 0, 5, 10, 30);
  it("a volume gets the product's folder and a dated folder named by the disk; a folder takes the files itself", () => {
    const withDisk = { ...newRecoveryState(), disk: { ...disk, name: "WD: Elements/25A2" } };
    expect(savePath("/media/ana/Backup", false, withDisk, now)).toBe("/media/ana/Backup/Recovered by Dunmarrow/WD Elements 25A2 2026-01-05");
    expect(savePath("E:\\", false, newRecoveryState(), now)).toBe("E:\\Recovered by Dunmarrow\\Disk image 2026-01-05");
    expect(savePath("/home/ana/saved", true, withDisk, now)).toBe("/home/ana/saved");
    expect(savePath(null, false, withDisk, now)).toBeNull();
  });

  it("where two saves meet: another source's folder is passed over, a picked folder that holds anything gets a folder of its own", async () => {
    const now = new Date(2026, 0, 5, 10, 0);
    const withDisk = { ...newRecoveryState(), disk: { name: "SD Card" } as DiskEntry };
    const day = "Recovered by Dunmarrow/SD Card 2026-01-05";
    const cases: { name: string; path: string; folder: boolean; held: Record<string, FolderHolds>; want: string }[] = [
      { name: "a volume, nothing there yet", path: `/media/ana/USB/${day}`, folder: false, held: {}, want: `/media/ana/USB/${day}` },
      { name: "a volume, this card's save there", path: `/media/ana/USB/${day}`, folder: false, held: { [`/media/ana/USB/${day}`]: "this-source" }, want: `/media/ana/USB/${day}` },
      {
        name: "a volume, two other cards saved there today",
        path: `/media/ana/USB/${day}`,
        folder: false,
        held: { [`/media/ana/USB/${day}`]: "other", [`/media/ana/USB/${day} (2)`]: "other" },
        want: `/media/ana/USB/${day} (3)`,
      },
      { name: "an empty picked folder", path: "/home/ana/saved", folder: true, held: {}, want: "/home/ana/saved" },
      { name: "a picked folder holding this card's save", path: "/home/ana/saved", folder: true, held: { "/home/ana/saved": "this-source" }, want: "/home/ana/saved" },
      {
        name: "a picked folder holding the user's files",
        path: "/home/ana/photos",
        folder: true,
        held: { "/home/ana/photos": "other" },
        want: "/home/ana/photos/SD Card 2026-01-05",
      },
      {
        name: "a picked folder that already holds another card's dated folder",
        path: "/home/ana/photos",
        folder: true,
        held: { "/home/ana/photos": "other", "/home/ana/photos/SD Card 2026-01-05": "other" },
        want: "/home/ana/photos/SD Card 2026-01-05 (2)",
      },
    ];
    for (const c of cases) {
      const asked: string[] = [];
      const holds = (p: string) => {
        asked.push(p);
        return Promise.resolve(c.held[p] ?? "nothing");
      };
      expect(await freeSavePath(c.path, c.folder, withDisk, holds, now), c.name).toBe(c.want);
      expect(asked.at(-1), c.name).toBe(c.want);
    }
  });

  it("recent names: newest first, a repeat once, at most eight", () => {
    let r: string[] = [];
    for (const n of ["a", "b", "b", "", "c"]) r = pushRecent(r, n);
    expect(r).toEqual(["c", "b", "a"]);
    for (const n of ["d", "e", "f", "g", "h", "i"]) r = pushRecent(r, n);
    expect(r).toEqual(["i", "h", "g", "f", "e", "d", "c", "b"]);
  });

  it.each(LANGUAGES.map((l) => l.code))("the partition-folder pattern in %s has no isolation marks", (code) => {
    setLanguage(code, false);
    const p = partitionPattern();
    expect(p).toContain("{n}");
    expect(p).not.toMatch(/[\u2066-\u2069]/);
    expect(p).toBe(msg("particao", { n: "{n}" }).replace(/[\u2066-\u2069]/g, ""));
  });

  it("the English and Portuguese patterns", () => {
    expect(partitionPattern()).toBe("Partition {n}");
    setLanguage("pt-BR", false);
    expect(partitionPattern()).toBe("Partição {n}");
  });

  it("the destination is shown by its last two components", () => {
    expect(lastTwo("/media/ana/Backup/Recovered/WD 2026-01-05")).toBe("Recovered/WD 2026-01-05");
    expect(lastTwo("D:\\Saved\\")).toBe("D:\\Saved");
    expect(lastTwo("/saved")).toBe("saved");
  });
});

describe("recovery report", () => {
  const now = new Date(2026, 0, 5, 14, 7);
  const saved: SaveResult = {
    copied: 1200, copied_bytes: 3_456_789_000, skipped: 34, errors: 2, failed: ["DCIM\\a.jpg", "b.doc"],
    disk_full: false, cancelled: false, dest: "/media/ana/Backup/Recovered by Dunmarrow/WD Elements 2026-01-05", elapsed_secs: 5,
    faulty: 2, faulty_files: [{ name: "DCIM\\100CANON\\IMG_0001.JPG", state: "damaged" }, { name: "Deleted\\clip.mp4", state: "partial" }],
    reasons: ["the destination stopped accepting writes: Read-only file system (os error 30)"],
  };
  const health = {
    verdict: "failing", errors: 1234, tried: 2000,
    smart: { unavailable: null, kind: "ata", verdict: "bad", power_on_hours: 18412, temperature_c: 41, findings: [{ code: "pending", severity: "bad", n: 8, name: "" }], attributes: [] },
  } as unknown as HealthReport;

  it("from a disk, with every line", () => {
    const state: RecoveryState = {
      ...newRecoveryState(),
      disk, health, fragile: true, consentAt: new Date(2026, 0, 5, 9, 1),
      copy: { outcome: "completed", image: "/x.img", last: { finished: 999_999_000, size: 1_000_000_000 } } as RecoveryState["copy"],
      image: "/media/ana/Backup/Dunmarrow/WD Elements-WX31.img",
      summary: { ...SUMMARY, carved: 1234, deep: { scanned: 4_000_000_000, found: 1234, cancelled: true } },
    };
    expect(recoveryReport(state, saved, now).split("\n")).toEqual([
      "Recovery report",
      "",
      "Date: 1/5/26, 2:07 PM",
      "Disk: WD Elements (1\u00a0TB)",
      "Serial number: WX31",
      "Health: Physical fault (1234/2000)",
      "S.M.A.R.T. record: Damage recorded · Powered on: 18,412 hr · Temperature: 41°C",
      "- 8 sectors could not be read and are waiting to be replaced.",
      "Access mode: read-only · Fragile disk mode",
      "Risk consent: 1/5/26, 9:01 AM",
      "Safe copy: 1,000\u00a0MB / 1\u00a0GB (99.99%)",
      "Image: /media/ana/Backup/Dunmarrow/WD Elements-WX31.img",
      "Files saved: 1200 (3.46\u00a0GB) · already saved: 34",
      "Deep search: 1,234 files found by content (50.0% of the disk)",
      "Destination: /media/ana/Backup/Recovered by Dunmarrow/WD Elements 2026-01-05",
      "Verification: each file checked against the copy's map",
      "",
      "2 files could not be written.",
      "  the destination stopped accepting writes: Read-only file system (os error 30)",
      "  DCIM/a.jpg",
      "  b.doc",
      "",
      "2 files were saved with faults: parts of them could not be read, so they may open with blank parts or end early.",
      "  DCIM/100CANON/IMG_0001.JPG (Damaged)",
      "  Deleted/clip.mp4 (Partial)",
    ]);
  });

  it("names the files saved with faults up to the backend's list, then how many more; in the destination's own style", () => {
    const state: RecoveryState = { ...newRecoveryState(), image: "D:\\card.img", summary: SUMMARY };
    const many = { ...saved, failed: [], errors: 0, dest: "E:\\Saved", faulty: 1003, faulty_files: [{ name: "DCIM\\x.jpg", state: "damaged" as const }] };
    expect(recoveryReport(state, many, now).split("\n").slice(-4)).toEqual([
      "",
      "1,003 files were saved with faults: parts of them could not be read, so they may open with blank parts or end early.",
      "  DCIM\\x.jpg (Damaged)",
      "  … and 1,002 more files",
    ]);
  });

  it("names the folders that could not be read whole, each with its volume, after the faulty files", () => {
    const volume = { ...SUMMARY.volumes[0]!, fs: "FAT32", number: 1, incomplete: 2, incomplete_folders: ["", "DCIM/100CANON"] };
    const state: RecoveryState = { ...newRecoveryState(), image: "D:\\card.img", summary: { ...SUMMARY, volumes: [volume] } };
    const none = { ...saved, failed: [], errors: 0, faulty: 0, faulty_files: [] };
    expect(recoveryReport(state, none, now).split("\n").slice(-4)).toEqual([
      "",
      "Folders that could not be read whole (files may be missing from them)",
      "  FAT32 #1",
      "  FAT32 #1: DCIM/100CANON",
    ]);
  });

  it("from an image: no disk lines, no copy, no failures", () => {
    const state: RecoveryState = { ...newRecoveryState(), image: "/cases/card.img", summary: { ...SUMMARY, has_map: false } };
    const text = recoveryReport(state, { ...saved, failed: [], errors: 0, copied: 1, skipped: 0, copied_bytes: 999, faulty: 0, faulty_files: [] }, now);
    expect(text).toBe(
      [
        "Recovery report",
        "",
        "Date: 1/5/26, 2:07 PM",
        "Image: /cases/card.img",
        "Files saved: 1 (999\u00a0B)",
        `Destination: ${saved.dest}`,
        "Verification: image without copy map",
      ].join("\n"),
    );
  });

  // The report file shows any of them as U+FFFD; Arabic dates and percentages hold U+200E,
  // U+200F and U+061C from Intl.
  it.each(LANGUAGES.map((l) => l.code))("in %s the report has no isolation or direction marks", (code) => {
    setLanguage(code, false);
    const state: RecoveryState = {
      ...newRecoveryState(), disk, health, image: "/i.img", consentAt: now,
      copy: { outcome: "completed", image: "/i.img", last: { finished: 999_999_000, size: 1_000_000_000 } } as RecoveryState["copy"],
      summary: { ...SUMMARY, deep: { scanned: 1, found: 2, cancelled: false }, carved: 2 },
    };
    expect(recoveryReport(state, saved, now)).not.toMatch(/[\u061c\u200e\u200f\u2066-\u2069]/);
  });
});
