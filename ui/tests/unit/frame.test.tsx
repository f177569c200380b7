import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { App } from "../../src/App";
import type { AnalysisSummary, CopyResult, DiskEntry, HealthReport } from "../../src/backend/types";
import { ErrorBox, errorText } from "../../src/chrome/ErrorBox";
import { PreviewImage } from "../../src/chrome/PreviewImage";
import { StepsRail } from "../../src/frame/StepsRail";
import { msg, setLanguage } from "../../src/i18n";
import { newRecoveryState, type RecoveryState } from "../../src/state/recovery";
import type { ScreenId } from "../../src/state/screens";

beforeEach(() => {
  setLanguage("en", false);
  localStorage.clear();
});
afterEach(() => {
  cleanup();
  document.body.className = "";
  document.documentElement.className = "";
});

describe("error box", () => {
  it.each([
    ["guided mode hides the detail", { code: "device-lost", detail: "sdb gone" }, false, "The disk stopped responding. Check the cable, plug the disk straight into the computer and try again."],
    ["technical mode adds the detail", { code: "device-lost", detail: "sdb gone" }, true, "The disk stopped responding. Check the cable, plug the disk straight into the computer and try again. (sdb gone)"],
    ["an empty detail adds no parentheses", { code: "io", detail: "" }, true, "Something went wrong while reading or writing."],
    ["a code without a message shows its id", { code: "weird", detail: "" }, false, "erro-weird"],
    ["a missing detail adds no parentheses", { code: "io" } as { code: string; detail: string }, true, "Something went wrong while reading or writing."],
  ])("%s", (_n, error, tech, text) => {
    expect(errorText(error, tech)).toBe(text);
    render(<ErrorBox error={error} tech={tech} />);
    const box = screen.getByRole("alert");
    expect(box.className).toBe("erro-box");
    expect(box.textContent).toBe(text);
  });

  it("shows nothing without an error", () => {
    const { container } = render(<ErrorBox error={null} tech />);
    expect(container.innerHTML).toBe("");
  });
});

const disk: DiskEntry = {
  path: "/dev/sdb", name: "Stick", size: 32_000_000_000, bus: "usb", removable: true,
  system: false, serial: "S", letters: [], fs: [], used: null,
};

function rail(screenId: ScreenId, patch: Partial<RecoveryState>) {
  const state = { ...newRecoveryState(), ...patch };
  return render(<StepsRail screen={screenId} state={state} tech={false} onTech={() => undefined} about={null} />);
}

describe("steps rail", () => {
  it("marks done, current and later steps", () => {
    rail("copy", { disk });
    const steps = screen.getAllByRole("listitem");
    expect(steps.map((s) => s.className)).toEqual([
      "step done", "step done", "step current", "step todo", "step todo", "step todo", "step todo",
    ]);
    expect(steps[2]!.getAttribute("aria-current")).toBe("step");
    expect(steps[0]!.querySelector(".dot svg")).not.toBeNull();
    expect(steps[2]!.querySelector(".step-note")!.textContent).toBe(msg("trilho-em-andamento"));
  });

  it.each([
    ["paused by the user", "paused", "trilho-pausada"],
    ["stopped by the disk or the destination", "stopped", "trilho-parada"],
  ] as const)("a copy %s says so on its step", (_, copyStop, id) => {
    rail("copy", { disk, copyStop });
    expect(document.querySelector(".step.current .step-note")!.textContent).toBe(msg(id));
  });

  it("working from an image shows the skipped steps by number and only read-only", () => {
    rail("analysis", { image: "C:\\cases\\card.img" });
    const dots = screen.getAllByRole("listitem").map((s) => s.querySelector(".dot")!.textContent);
    expect(dots.slice(0, 4)).toEqual(["", "2", "3", "4"]);
    // Passed over, not done: drawn apart from the filled dots of the steps that were done.
    expect(screen.getAllByRole("listitem").map((s) => s.className).slice(0, 4)).toEqual([
      "step done", "step done skipped", "step done skipped", "step current",
    ]);
    expect(document.querySelector(".sb-name")!.textContent).toBe("card.img");
    expect(document.querySelector(".sb-line")!.textContent).toBe("read-only");
    expect(document.querySelector(".sb-label")!.textContent).toBe("Disk image");
  });

  it("a failing disk is marked on its step", () => {
    rail("alert", { disk, health: { verdict: "failing" } as HealthReport });
    expect(document.querySelector(".step.current .step-note.danger")!.textContent).toBe(msg("trilho-defeito"));
  });

  it("the files step counts the files found; the analysis step does not", () => {
    rail("files", { disk, summary: { files: 12345 } as AnalysisSummary });
    expect(document.querySelector(".step.current .step-name")!.textContent).toBe(msg("etapa-arquivos"));
    expect(document.querySelector(".step.current .step-note")!.textContent).toBe(msg("trilho-encontrados", { n: 12345 }));
    cleanup();
    rail("analysis", { disk, summary: { files: 12345 } as AnalysisSummary });
    expect(document.querySelector(".step-note")).toBeNull();
  });

  it("the badge adds the copied share after a completed copy", () => {
    const copy = { outcome: "completed", last: { finished: 999_999, size: 1_000_000 } } as CopyResult;
    rail("analysis", { disk, copy });
    expect(document.querySelector(".sb-line")!.textContent).toBe("\u206632\u00a0GB\u2069 · read-only · 99.99%");
  });

  it("disk text is shown as text, never as markup", () => {
    rail("health", { disk: { ...disk, name: "<img src=x onerror=alert(1)>" } });
    expect(document.querySelector(".sb-name")!.textContent).toBe("<img src=x onerror=alert(1)>");
    expect(document.querySelector(".sb-name img")).toBeNull();
  });
});

describe("frame", () => {
  it("technical mode puts the class tech on the body, through the rail's switch only", async () => {
    render(<App />);
    expect(document.body.classList.contains("tech")).toBe(false);
    const technical = screen.getByRole("button", { name: msg("modo-tecnico") });
    fireEvent.click(technical);
    expect(document.body.classList.contains("tech")).toBe(true);
    expect(technical.getAttribute("aria-pressed")).toBe("true");
    fireEvent.click(screen.getByRole("button", { name: msg("modo-guiado") }));
    expect(document.body.classList.contains("tech")).toBe(false);
    expect(localStorage.length).toBe(0);
    await waitFor(() => expect(document.querySelector(".version")!.textContent).toBe(msg("lic-versao", { versao: "0.1.0" })));
  });

  it("a stored theme other than light or dark writes nothing until the button is pressed", async () => {
    localStorage.setItem("theme", "sepia");
    render(<App />);
    expect(document.documentElement.className).toBe("light");
    expect(localStorage.getItem("theme")).toBe("sepia");
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: msg("tb-tema") }));
    });
    expect(document.documentElement.className).toBe("dark");
    expect(localStorage.getItem("theme")).toBe("dark");
  });
});

describe("previews", () => {
  it.each([
    ["data:image/jpeg;base64,AAAA", true],
    ["data:image/png;base64,AAAA", true],
    ["data:text/html,<script>alert(1)</script>", false],
    ["javascript:alert(1)", false],
    ["https://example.com/a.jpg", false],
    [" data:image/png;base64,AAAA", false],
    [null, false],
    [42, false],
  ])("%s is shown: %s", (value, shown) => {
    const { container } = render(<PreviewImage preview={value} />);
    const img = container.querySelector("img");
    expect(img !== null).toBe(shown);
    if (img) expect(img.getAttribute("src")).toBe(value);
  });
});
