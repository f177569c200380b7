import { ArrowLeft, ArrowRight, type LucideIcon } from "lucide-react";
import type { ButtonHTMLAttributes, ReactNode } from "react";
import { msg } from "../i18n";

type Props = ButtonHTMLAttributes<HTMLButtonElement> & { children?: ReactNode };

export function QuietButton({ className, children, ...rest }: Props) {
  return (
    <button type="button" className={"btn btn-quiet " + (className ?? "")} {...rest}>
      {children}
    </button>
  );
}

export function OutlineButton({ className, children, ...rest }: Props) {
  return (
    <button type="button" className={"btn btn-outline " + (className ?? "")} {...rest}>
      {children}
    </button>
  );
}

export function BackButton(props: Omit<Props, "children">) {
  return (
    <QuietButton {...props}>
      <ArrowLeft size={16} strokeWidth={2} aria-hidden="true" className="flip-rtl" />
      {msg("voltar")}
    </QuietButton>
  );
}

/** The screen's main action: an icon before the label, or a forward arrow after it. */
export function PrimaryButton({
  icon: Icon,
  large = true,
  className,
  children,
  ...rest
}: Props & { icon?: LucideIcon; large?: boolean }) {
  return (
    <button
      type="button"
      className={"btn btn-primary" + (large ? " btn-large" : "") + " " + (className ?? "")}
      {...rest}
    >
      {Icon ? <Icon size={16} strokeWidth={2} aria-hidden="true" /> : null}
      <span>{children}</span>
      {Icon ? null : <ArrowRight size={16} strokeWidth={2} aria-hidden="true" className="flip-rtl" />}
    </button>
  );
}
