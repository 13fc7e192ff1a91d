export const libraryTexts = {
  library: "کتابخانه",
  downloads: "دانلودها",
  navLibrary: "کتابخانه",
  navDownloads: "دانلودها",
} as const;
