import { HardDrive, MemoryStick, Monitor, Usb, type LucideIcon } from "lucide-react";
import type { DiskEntry } from "../backend/types";

/** The icon that stands for a disk in lists, badges and reports. */
export function diskIcon(disk: DiskEntry | null): LucideIcon {
  if (disk === null) return HardDrive;
  if (disk.system) return Monitor;
  if (disk.bus === "sd") return MemoryStick;
  if (disk.bus === "usb" && disk.removable) return Usb;
  return HardDrive;
}
