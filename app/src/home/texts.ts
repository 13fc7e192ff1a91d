export const homeTexts = { title: "صفحه اصلی" } as const;
