// The native pickers; loaded on first use so the main bundle stays free of them.
import { bridge, type DialogOptions } from "../bridge";

export async function open(options: DialogOptions): Promise<unknown> {
  const b = bridge();
  if (!b) return null;
  return b.dialog.open(options);
}
