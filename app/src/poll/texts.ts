export const pollTexts = { title: "نظرسنجی فارسی‌ساز" } as const;
