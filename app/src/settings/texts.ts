export const settingsTexts = {
  navSettings: "تنظیمات",
  navFavorites: "علاقه\u200cمندی\u200cها",

  // Settings
  settings: "تنظیمات",
  accountChip: "حساب کاربری",
  settingsSubtitle:
    "نام نمایشی و رمز عبور حساب خود را از اینجا مدیریت کنید و نسخه\u200cی لانچر را به\u200cروز نگه دارید.",

  verifyTitle: "تأیید نشانی ایمیل",
  verifyDescription: "با تأیید ایمیل، اگر روزی رمزتان را فراموش کردید می\u200cتوانیم بازیابی\u200cاش کنیم.",
  verifyBefore: "پیوند تأیید به",
  verifyAfter:
    "فرستاده می\u200cشود. برای تأییدْ پیوند را در مرورگر باز کنید؛ این کار در خود لانچر انجام نمی\u200cشود.",
  verifySend: "فرستادن پیوند تأیید",
  verifyResend: "ارسال دوباره",
  verifySent: "پیوند تأیید به ایمیل شما فرستاده شد.",
  verifyAlready: "نشانی ایمیل شما از قبل تأیید شده است.",
  verifyFailed: "ارسال ایمیل ناموفق بود. کمی بعد دوباره تلاش کنید.",
  manageOnSite: "مدیریت در سایت",

  profileTitle: "مشخصات حساب",
  profileDescription: "نامی که در لانچر و نظرات نمایش داده می\u200cشود.",
  nameLabel: "نام و نام خانوادگی",
  namePlaceholder: "نام خود را وارد کنید",
  emailLabel: "ایمیل",
  emailFixed: "ایمیل حساب قابل تغییر نیست.",
  saveName: "ذخیره نام",
  nameEmpty: "نام نمی\u200cتواند خالی باشد.",
  nameSaved: "نام شما با موفقیت تغییر کرد.",
  nameFailed: "تغییر نام ناموفق بود. دوباره تلاش کنید.",

  passwordTitle: "تغییر رمز عبور",
  passwordDescription: "برای امنیت حساب، رمز عبور فعلی شما بررسی می\u200cشود.",
  currentPassword: "رمز عبور فعلی",
  currentPlaceholder: "••••••••",
  newPassword: "رمز عبور جدید",
  newPlaceholder: "حداقل ۸ نویسه",
  repeatPassword: "تکرار رمز عبور جدید",
  changePassword: "تغییر رمز عبور",
  passwordsMissing: "همه\u200cی فیلدهای رمز عبور را پر کنید.",
  passwordShort: "رمز عبور جدید باید حداقل ۸ نویسه باشد.",
  passwordMismatch: "تکرار رمز عبور جدید مطابقت ندارد.",
  passwordChanged: "رمز عبور با موفقیت تغییر کرد.",
  passwordFailed: "تغییر رمز عبور ناموفق بود. دوباره تلاش کنید.",

  effectsTitle: "جلوه\u200cهای بصری",
  effectsDescription: "پس\u200cزمینه\u200cی متحرک، شیشه\u200cی مات و انیمیشن\u200cهای همیشگی.",
  effectsSwitch: "جلوه\u200cهای بصری",
  effectsDetectedOff:
    "روی این سیستم گرافیک آنبورد تشخیص داده شد؛ برای همین جلوه\u200cها خودکار خاموش شدند تا لانچر سبک\u200cتر اجرا شود.",
  effectsHint:
    "خاموش کردن جلوه\u200cها مصرف پردازنده و کارت گرافیک را کم می\u200cکند؛ برای سیستم\u200cهای ضعیف و لپ\u200cتاپ روی باتری پیشنهاد می\u200cشود.",

  updateTitle: "به\u200cروزرسانی لانچر",
  updateDescription: "نسخه\u200cی برنامه و بررسی دستی به\u200cروزرسانی.",
  installedVersion: "نسخه\u200cی نصب\u200cشده",
  unknownVersion: "—",
  checkUpdate: "بررسی به\u200cروزرسانی",
  readyBefore: "نسخه\u200cی",
  readyAfter: "آماده\u200cی نصب است.",
  publishedAfter: "منتشر شده است.",
  viewAndInstall: "مشاهده و نصب",
  updating: "در حال به\u200cروزرسانی…",
  upToDate: "لانچر شما به\u200cروز است.",
  autoChecks: "لانچر هنگام اجرا به\u200cطور خودکار به\u200cروزرسانی\u200cها را بررسی می\u200cکند.",

  // Information pages
  about: "درباره ما",
  aboutSubtitle: "ماولت لانچر، خانه\u200cی رسمی فارسی\u200cسازهای ماست.",
  terms: "شرایط و ضوابط",
  termsSubtitle: "همان متنی که هنگام تکمیل خرید می\u200cپذیرید.",
  pageFailed: "دریافت این صفحه ناموفق بود",
  tryLater: "کمی بعد دوباره تلاش کنید.",
  lastUpdated: "آخرین به\u200cروزرسانی: ",
  questions: "سؤالی دارید؟",
  questionsHint: "از بخش پشتیبانی تیکت ثبت کنید؛ همه\u200cی تیکت\u200cها را خودمان می\u200cخوانیم.",
  backToStore: "بازگشت به فروشگاه",

  // Favourites
  favorites: "علاقه\u200cمندی\u200cها",
  favoritesSubtitle: "فارسی\u200cسازهایی که قلب زده\u200cاید، اینجا جمع می\u200cشوند.",
  favoritesFailed: "دریافت علاقه\u200cمندی\u200cها ناموفق بود",
  favoritesEmpty: "هنوز چیزی اینجا نیست",
  favoritesEmptyHint: "در صفحه هر فارسی\u200cساز روی آیکن قلب بزنید تا اینجا ذخیره شود.",
} as const;
