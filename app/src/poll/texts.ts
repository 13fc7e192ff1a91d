export const pollTexts = { title: "نظرسنجی فارسی‌ساز", nav: "نظرسنجی فارسی‌ساز" } as const;
