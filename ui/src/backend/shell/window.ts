// The window's controls; loaded on first use so the main bundle stays free of them.
import { bridge } from "../bridge";

export async function minimize(): Promise<void> {
  await bridge()?.window.minimize();
}

export async function toggleMaximize(): Promise<void> {
  await bridge()?.window.toggleMaximize();
}

export async function close(): Promise<void> {
  await bridge()?.window.close();
}
