export const announcementTexts = { list: "اطلاعیه‌ها", one: "اطلاعیه", bell: "اعلان‌ها" } as const;
