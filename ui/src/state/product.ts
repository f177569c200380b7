// The product's name and web address, as the report files close with them. No address is
// published yet: a reserved name stands in, so no report sends a reader to a stranger's site.
export const PRODUCT_NAME = "Dunmarrow";
export const PRODUCT_WEB = "https://dunmarrow.example";
