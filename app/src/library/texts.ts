export const libraryTexts = { library: "کتابخانه", downloads: "دانلودها" } as const;
