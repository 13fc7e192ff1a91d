/** The Persian texts of the shared components. */
export const uiTexts = {
  close: "بستن",
  loading: "در حال بارگذاری",
  openLinkFailed: "باز کردن لینک ناموفق بود.",
  imageFailed: "تصویر بارگذاری نشد",
  imageFailedWithAlt: "تصویر بارگذاری نشد — ",
  fullscreen: "نمایش تمام\u200cصفحه",
  previousShot: "تصویر قبلی",
  nextShot: "تصویر بعدی",
} as const;
