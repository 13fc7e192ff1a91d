export const productTexts = { title: "صفحهٔ محصول" } as const;
