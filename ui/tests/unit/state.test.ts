import { describe, expect, it } from "vitest";
import type { DiskEntry, HealthReport } from "../../src/backend/types";
import { mergeRecovery, newRecoveryState, type RecoveryState } from "../../src/state/recovery";
import { canSwitch, nextScreen, screenStep, TRANSITIONS, type ScreenEvent, type ScreenId } from "../../src/state/screens";
import { PRODUCT_WEB, reportFooter } from "../../src/state/product";
import { applyTheme, effectiveTheme, readStoredTheme, storeTheme, toggledTheme } from "../../src/state/theme";

const disk = { path: "/dev/sdb", name: "Stick" } as DiskEntry;
const health = (verdict: HealthReport["verdict"], lost = false) => ({ verdict, lost }) as HealthReport;

describe("RecoveryState", () => {
  it("starts empty, not fragile, at the given time", () => {
    const now = new Date(2024, 1, 2);
    expect(newRecoveryState(now)).toEqual({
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
    });
  });

  it("merges only the keys given, without touching the old record", () => {
    const before = newRecoveryState();
    const after = mergeRecovery(before, { disk, fragile: true });
    expect(after.disk).toBe(disk);
    expect(after.fragile).toBe(true);
    expect(after.startedAt).toBe(before.startedAt);
    expect(before.disk).toBeNull();
    expect(mergeRecovery(after, { summary: null }).disk).toBe(disk);
    expect(mergeRecovery(after, { disk: null }).disk).toBeNull();
  });
});

describe("screens", () => {
  it.each([
    ["disk", 0], ["health", 1], ["alert", 1], ["lab", 1], ["dest", 2], ["copy", 2],
    ["analysis", 3], ["files", 4], ["saveDest", 5], ["saving", 5], ["report", 6],
  ] as [ScreenId, number][])("%s is on step %i", (id, step) => {
    expect(screenStep(id)).toBe(step);
  });

  const s = (patch: Partial<RecoveryState>) => ({ ...newRecoveryState(), ...patch });
  const cases: [ScreenId, ScreenEvent, Partial<RecoveryState>, ScreenId | null][] = [
    ["disk", "primary", { disk }, "health"],
    ["disk", "primary", {}, null],
    ["disk", "image-picked", { image: "/a.img" }, "analysis"],
    ["health", "back", { disk }, "disk"],
    ["health", "cancel", { disk }, "disk"],
    ["health", "primary", { health: health("failing") }, "alert"],
    ["health", "primary", { health: health("failing", true) }, null],
    ["health", "primary", { health: health("healthy") }, "dest"],
    ["health", "primary", { health: health("slow") }, "dest"],
    ["health", "primary", {}, null],
    ["alert", "lab", {}, "lab"],
    ["alert", "continue-fragile", {}, "dest"],
    ["alert", "back", {}, "health"],
    ["lab", "back", {}, "alert"],
    ["dest", "back", { health: health("failing") }, "alert"],
    ["dest", "back", { health: health("slow") }, "health"],
    ["dest", "primary", { image: "/m/a.img" }, "copy"],
    ["dest", "primary", {}, null],
    ["copy", "copy-completed", {}, "analysis"],
    ["copy", "copy-stopped-for-lab", {}, "lab"],
    ["copy", "back", {}, "dest"],
    ["analysis", "back", { image: "/a.img" }, "disk"],
    // After a copy too: its image and map stay, and the destination screen offers them again.
    ["analysis", "back", { disk, image: "/a.img" }, "disk"],
    ["analysis", "view-files", {}, "files"],
    ["files", "save", {}, "saveDest"],
    ["files", "back", {}, "analysis"],
    ["saveDest", "back", {}, "files"],
    ["saveDest", "primary", {}, "saving"],
    ["saving", "save-done", {}, "report"],
    ["saving", "back", {}, "saveDest"],
    ["report", "restart", {}, "disk"],
  ];
  it.each(cases)("%s on %s leads to the right screen (case %#)", (from, on, patch, to) => {
    expect(nextScreen(from, on, s(patch))).toBe(to);
  });

  it("allows exactly the switches of the table", () => {
    const ids = Object.keys({ disk: 0, health: 0, alert: 0, lab: 0, dest: 0, copy: 0, analysis: 0, files: 0, saveDest: 0, saving: 0, report: 0 }) as ScreenId[];
    const allowed = new Set(TRANSITIONS.map((t) => `${t.from}>${t.to}`));
    expect(allowed.size).toBe(24);
    for (const a of ids) for (const b of ids) expect(canSwitch(a, b)).toBe(allowed.has(`${a}>${b}`));
    expect(canSwitch("copy", "dest")).toBe(true);
    expect(canSwitch("files", "analysis")).toBe(true);
  });
});

describe("theme", () => {
  it.each([
    ["dark", false, "dark"],
    ["light", true, "light"],
    [null, true, "dark"],
    [null, false, "light"],
  ] as const)("theme %s with a dark system %s shows %s", (theme, systemDark, shown) => {
    expect(effectiveTheme(theme, systemDark)).toBe(shown);
  });

  it("a stored value other than light or dark follows the system", () => {
    for (const v of ["", "Dark", "auto", "null"]) {
      localStorage.setItem("theme", v);
      expect(readStoredTheme()).toBeNull();
    }
    localStorage.setItem("theme", "dark");
    expect(readStoredTheme()).toBe("dark");
    localStorage.clear();
  });

  it("the button while the system is dark and nothing is stored gives light", () => {
    expect(toggledTheme(null, true)).toBe("light");
    expect(toggledTheme(null, false)).toBe("dark");
    expect(toggledTheme("light", true)).toBe("dark");
  });

  it("only a set theme is written", () => {
    localStorage.clear();
    storeTheme(null);
    expect(localStorage.getItem("theme")).toBeNull();
    storeTheme("light");
    expect(localStorage.getItem("theme")).toBe("light");
    localStorage.clear();
  });

  it("the root always carries exactly one of the two classes", () => {
    const root = document.createElement("html");
    applyTheme(root, "dark");
    expect(root.className).toBe("dark");
    applyTheme(root, "light");
    expect(root.className).toBe("light");
  });
});

describe("report footer", () => {
  it("names the product's address once there is one, and leaves the line out until then", () => {
    expect(PRODUCT_WEB).toBeNull();
    expect(reportFooter()).toEqual([]);
    expect(reportFooter("")).toEqual([]);
    expect(reportFooter("https://example.org")).toEqual(["", "Dunmarrow · https://example.org"]);
  });
});
