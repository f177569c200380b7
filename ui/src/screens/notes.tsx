// Note boxes of the later screens: a brand, warning or plain note with its icon, and a
// danger box for a message that is not a backend error.
import { OctagonAlert, type LucideIcon } from "lucide-react";
import type { ReactNode } from "react";

export function Note({ icon: Icon, tone, children }: { icon: LucideIcon; tone: "brand" | "warn" | "plain" | "ok"; children: ReactNode }) {
  return (
    <div className={"notice notice-" + tone}>
      <Icon size={18} strokeWidth={2} aria-hidden="true" className="notice-icon" />
      <div className="notice-text">{children}</div>
    </div>
  );
}

export function DangerBox({ icon: Icon = OctagonAlert, children }: { icon?: LucideIcon; children: ReactNode }) {
  return (
    <div className="erro-box" role="alert">
      <Icon size={16} strokeWidth={2} aria-hidden="true" className="erro-icon" />
      <p>{children}</p>
    </div>
  );
}
