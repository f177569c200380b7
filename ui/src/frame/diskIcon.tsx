import { HardDrive, MemoryStick, Monitor, Usb, type LucideIcon } from "lucide-react";
import type { DiskEntry } from "../backend/types";
import { diskIcon, type DiskIcon } from "../i18n";

const ICONS: Readonly<Record<DiskIcon, LucideIcon>> = {
  "hard-drive": HardDrive,
  monitor: Monitor,
  "memory-card": MemoryStick,
  usb: Usb,
};

/** The drawing of the icon that stands for a disk in lists and badges. */
export function diskIconComponent(disk: DiskEntry | null): LucideIcon {
  return ICONS[diskIcon(disk)];
}
