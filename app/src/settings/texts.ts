export const settingsTexts = {
  settings: "تنظیمات",
  about: "درباره ما",
  terms: "شرایط و ضوابط",
  favorites: "علاقه‌مندی‌ها",
  navSettings: "تنظیمات",
  navFavorites: "علاقه‌مندی‌ها",
} as const;
