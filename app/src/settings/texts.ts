export const settingsTexts = {
  settings: "تنظیمات",
  about: "درباره ما",
  terms: "شرایط و ضوابط",
  favorites: "علاقه‌مندی‌ها",
} as const;
