import type { ComponentType } from "react";
import type { ScreenId } from "../state/screens";
import { AlertScreen } from "./alert/AlertScreen";
import { AnalysisScreen } from "./analysis/AnalysisScreen";
import { CopyScreen } from "./copy/CopyScreen";
import { DestScreen } from "./dest/DestScreen";
import { DiskScreen } from "./disk/DiskScreen";
import { FilesScreen } from "./files/FilesScreen";
import { HealthScreen } from "./health/HealthScreen";
import { LabScreen } from "./lab/LabScreen";
import { ReportScreen } from "./report/ReportScreen";
import { SaveDestScreen } from "./saveDest/SaveDestScreen";
import { SavingScreen } from "./saving/SavingScreen";
import type { ScreenProps } from "./types";

export const SCREENS: Record<ScreenId, ComponentType<ScreenProps>> = {
  disk: DiskScreen,
  health: HealthScreen,
  alert: AlertScreen,
  lab: LabScreen,
  dest: DestScreen,
  copy: CopyScreen,
  analysis: AnalysisScreen,
  files: FilesScreen,
  saveDest: SaveDestScreen,
  saving: SavingScreen,
  report: ReportScreen,
};
