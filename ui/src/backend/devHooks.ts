// Hooks for a harness that drives the page in place of a user.
import type { DiskEntry } from "./types";

/** The disk a `qz-disk` event adds to the list: the device path named by its last component. */
export function testDisk(path: string): DiskEntry {
  const parts = path.split(/[\\/]/).filter((p) => p !== "");
  return {
    path,
    name: parts[parts.length - 1] ?? path,
    size: 64 * 1024 * 1024,
    bus: "usb",
    removable: true,
    system: false,
    serial: "TEST",
    letters: [],
    fs: [],
    used: null,
  };
}

/** Calls the handler with a test disk for every `qz-disk` window event; returns the unsubscribe. */
export function onTestDisk(handler: (disk: DiskEntry) => void): () => void {
  const listener = (e: Event) => {
    const detail = (e as CustomEvent<unknown>).detail;
    if (typeof detail === "string" && detail !== "") handler(testDisk(detail));
  };
  window.addEventListener("qz-disk", listener);
  return () => window.removeEventListener("qz-disk", listener);
}
