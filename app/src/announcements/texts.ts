export const announcementTexts = {
  list: "اطلاعیه\u200cها",
  listFailed: "دریافت اطلاعیه\u200cها ناموفق بود",
  none: "هنوز اطلاعیه\u200cای منتشر نشده است",
  noneInPanel: "هنوز اطلاعیه\u200cای منتشر نشده است.",
  allAnnouncements: "→ همه\u200cی اطلاعیه\u200cها",
  notFound: "این اطلاعیه پیدا نشد",
  view: "مشاهده",
  viewAnnouncement: "مشاهده اطلاعیه",
  bell: "اعلان\u200cها",
  bellUnread: (count: string) => `اعلان\u200cها — ${count} خوانده\u200cنشده`,
  showAll: "نمایش همه\u200cی اطلاعیه\u200cها",
  manyUnread: "۹+",
} as const;
