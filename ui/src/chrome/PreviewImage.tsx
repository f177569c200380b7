import type { ImgHTMLAttributes } from "react";

/** A preview is shown only as an image, and only when it is a data: URL of an image. */
export function previewSource(value: unknown): string | null {
  return typeof value === "string" && value.startsWith("data:image/") ? value : null;
}

type Props = Omit<ImgHTMLAttributes<HTMLImageElement>, "src"> & { preview: unknown };

export function PreviewImage({ preview, alt = "", ...rest }: Props) {
  const src = previewSource(preview);
  if (src === null) return null;
  return <img src={src} alt={alt} draggable={false} decoding="async" {...rest} />;
}
