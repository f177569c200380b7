// Settings of the page that are not interface texts.

/** The product's name, as the reports' footer writes it. */
export const PRODUCT_NAME = "Dunmarrow";

/** The product's web address, written in the reports' footer. */
export const PRODUCT_WEB = "https://dunmarrow.org";
