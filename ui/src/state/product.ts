// The product's name and web address, as the report files close with them. No address is
// published yet, and a report must not send its reader to a made-up one: until there is an
// address, the reports end without that line.
export const PRODUCT_NAME = "Dunmarrow";
export const PRODUCT_WEB: string | null = null;

/** The lines a report file ends with: a blank line and the address, or none without one. */
export function reportFooter(web: string | null = PRODUCT_WEB): string[] {
  return web === null || web === "" ? [] : ["", `${PRODUCT_NAME} · ${web}`];
}
