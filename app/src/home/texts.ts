export const homeTexts = { title: "صفحه اصلی", nav: "صفحه اصلی" } as const;
