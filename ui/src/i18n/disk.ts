import { msg } from './runtime';

/** The fields of a `disks` entry that name its kind and pick its icon. */
export interface DiskKindFields {
  bus: string;
  removable: boolean;
  system?: boolean;
  letters?: readonly string[] | null;
}

const BUS_LABELS: Record<string, string> = { usb: 'USB', sata: 'SATA', nvme: 'NVMe', sd: 'SD', scsi: 'SCSI' };

function typeText(disk: DiskKindFields): string {
  if (disk.bus === 'sd') return msg('tipo-cartao');
  if (disk.bus === 'usb') return msg(disk.removable ? 'tipo-pendrive' : 'tipo-hd-externo');
  if (disk.bus === 'nvme') return msg('tipo-ssd');
  return msg('tipo-interno');
}

function busLabel(bus: string): string {
  if (Object.prototype.hasOwnProperty.call(BUS_LABELS, bus)) return BUS_LABELS[bus];
  return bus === 'virtual' ? msg('bus-virtual') : '';
}

/** Keeps a part whole in either direction: a Latin bus name or a path inside Arabic text. */
function firstStrong(text: string): string {
  return `\u2068${text}\u2069`;
}

/**
 * "External drive · USB · /media/ana/FOTOS": the kind, the bus and where the disk is mounted.
 * Each part is isolated so right-to-left text cannot reorder a path or a bus name into its
 * neighbours; a bus the kind already names ("USB flash drive") is not said twice.
 */
export function diskKind(disk: DiskKindFields): string {
  const kind = typeText(disk);
  let bus = busLabel(disk.bus);
  if (bus !== '' && kind.toLowerCase().includes(bus.toLowerCase())) bus = '';
  const letters = (disk.letters ?? []).map(firstStrong).join(' ');
  return [kind, bus, letters]
    .filter((part) => part !== '')
    .map((part, i) => (i === 0 ? part : firstStrong(part)))
    .join(' · ');
}

export type DiskIcon = 'hard-drive' | 'monitor' | 'memory-card' | 'usb';

/** The icon that stands for a disk in cards, rows and the source badge. */
export function diskIcon(disk: DiskKindFields | null | undefined): DiskIcon {
  if (!disk) return 'hard-drive';
  if (disk.system) return 'monitor';
  if (disk.bus === 'sd') return 'memory-card';
  if (disk.bus === 'usb' && disk.removable) return 'usb';
  return 'hard-drive';
}
