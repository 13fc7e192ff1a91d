const Z = "\u200c";

export const libraryTexts = {
  library: "کتابخانه",
  downloads: "دانلودها",
  navLibrary: "کتابخانه",
  navDownloads: "دانلودها",

  pill: `مجموعه${Z}ی شما`,
  intro: `فارسی${Z}سازهایی که خریداری کرده${Z}اید اینجا گردآوری و مدیریت می${Z}شوند.`,
  failedTitle: "بارگذاری کتابخانه ناموفق بود",
  failedText: `در دریافت فارسی${Z}سازهای شما مشکلی پیش آمد. کمی بعد دوباره تلاش کنید.`,
  emptyTitle: "کتابخانه شما خالی است",
  emptyText: `هنوز فارسی${Z}سازی تهیه نکرده${Z}اید. از فروشگاه شروع کنید و مجموعه${Z}ی خود را بسازید.`,
  toStore: "مشاهده فروشگاه",
  noMatchTitle: "چیزی با این مشخصات پیدا نشد",
  noMatchText: `فیلترها را کم کنید یا املای نام بازی را به انگلیسی هم امتحان کنید.`,
  showAll: `نمایش همه${Z}ی کتابخانه`,

  searchLabel: `جست${Z}وجو در کتابخانه`,
  searchPlaceholder: "نام بازی…",
  platform: "پلتفرم",
  genre: "ژانر",
  allPlatforms: `همه${Z}ی پلتفرم${Z}ها`,
  allGenres: `همه${Z}ی ژانرها`,
  clearAll: "حذف همه",
  countShown: (shown: string, total: string) => `${shown} از ${total} فارسی${Z}ساز`,
  countAll: (total: string) => `${total} فارسی${Z}ساز`,

  unreleasedPill: "منتشر نشده",
  unreleasedHint: "هنوز منتشر نشده",
  updatedHint: (date: string) => `آخرین به${Z}روزرسانی: ${date}`,
  platformHint: (platform: string) => `پلتفرم: ${platform}`,

  downloadsEyebrow: "مدیریت دانلود",
  downloadsDescription: `صف دانلود، پیشرفت لحظه${Z}ای، توقف و ادامه، و تأیید یکپارچگی فایل${Z}ها.`,
  downloadsPanelTitle: "دانلودی در جریان نیست",
  downloadsPanelText: `وقتی فارسی${Z}سازی را دانلود کنید، پیشرفت و وضعیت تأیید آن را اینجا می${Z}بینید.`,
  soon: `به${Z}زودی`,
} as const;
