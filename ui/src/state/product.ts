// The product's name and web address, as the report files close with them.
export const PRODUCT_NAME = "Dunmarrow";
export const PRODUCT_WEB = "https://dunmarrow.app";
