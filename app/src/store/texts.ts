export const storeTexts = {
  store: "فروشگاه",
  nav: "فروشگاه",
  browse: "مرور فارسی‌سازها",
  search: "جست‌وجو",
  timeline: "گاه‌شمار انتشار",
  quickSearchPlaceholder: "جست‌وجوی فارسی‌ساز (فارسی یا انگلیسی)…",
  quickSearchLabel: "جست‌وجو",
} as const;
