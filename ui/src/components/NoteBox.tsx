import type { LucideIcon } from "lucide-react";
import "./components.css";
import type { ReactNode } from "react";

/** A quiet box that tells the user something worth knowing, with its icon at the start. */
export function NoteBox({
  icon: Icon,
  tone = "brand",
  children,
  className,
}: {
  icon: LucideIcon;
  tone?: "brand" | "warn" | "ok" | "neutral";
  children: ReactNode;
  className?: string;
}) {
  return (
    <div className={`note-box note-${tone}` + (className ? " " + className : "")}>
      <Icon size={16} strokeWidth={2} aria-hidden="true" className="note-icon" />
      <div className="note-text">{children}</div>
    </div>
  );
}

/** A short line with an icon, as the footers carry beside their buttons. */
export function FooterNote({ icon: Icon, ok, children }: { icon: LucideIcon; ok?: boolean; children: ReactNode }) {
  return (
    <p className={"footer-note" + (ok ? " ok" : "")}>
      <Icon size={16} strokeWidth={2} aria-hidden="true" />
      <span>{children}</span>
    </p>
  );
}
