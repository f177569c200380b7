import { Fragment } from "react";

/**
 * A path as left-to-right text isolated from the words around it. Each folder name is
 * isolated on its own, so an Arabic or Hebrew name reads in its own direction and its
 * digits stay with it instead of joining the next name across the separator.
 */
export function PathText({ path, className }: { path: string; className?: string }) {
  const parts = path.split(/([\\/]+)/);
  return (
    <bdi dir="ltr" className={"ltr" + (className ? " " + className : "")}>
      {parts.map((p, i) => (i % 2 === 1 ? <Fragment key={i}>{p}</Fragment> : p === "" ? null : <bdi key={i}>{p}</bdi>))}
    </bdi>
  );
}

/** msg's text with a path placed where the message names it, as PathText. */
export function withPath(text: string, path: string, className?: string) {
  const at = text.indexOf(PATH_MARK);
  if (at < 0) return text;
  return (
    <>
      {text.slice(0, at)}
      <PathText path={path} className={className} />
      {text.slice(at + PATH_MARK.length)}
    </>
  );
}

/** Stands for the path in a message until withPath puts it in. */
export const PATH_MARK = "\uE000";
