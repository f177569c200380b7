import type { AboutInfo } from "../backend/types";
import type { MergeRecovery, RecoveryState } from "../state/recovery";
import type { ScreenId } from "../state/screens";

/** What the frame hands every screen. */
export interface ScreenProps {
  state: RecoveryState;
  merge: MergeRecovery;
  /** Switches to another screen; switches the frame's table does not allow are ignored. */
  go: (to: ScreenId) => void;
  tech: boolean;
  about: AboutInfo | null;
  /** Starts a new recovery from the disk screen (the report screen offers it). */
  restart: () => void;
}
