import type { InstallBlockedReason } from "@mavlet/ui/contract";

const Z = "\u200c";

/** The title and the explanation of each reason an owned item cannot be installed by the launcher. */
export const blockedTexts: Record<InstallBlockedReason, { title: string; explanation: string }> = {
  platform: {
    title: "نصب از لانچر",
    explanation: `نسخه${Z}ی کنسول/اندروید — از طریق لانچر نصب نمی${Z}شود.`,
  },
  unreleased: {
    title: "هنوز منتشر نشده",
    explanation: `هنوز منتشر نشده؛ به${Z}محض انتشار قابل نصب می${Z}شود.`,
  },
  legacy: {
    title: `نصب خودکار به${Z}زودی`,
    explanation: `نصب خودکار این بازی به${Z}زودی در دسترس قرار می${Z}گیرد.`,
  },
};

export const installStateTexts: Record<string, string> = {
  verifying: "در حال بررسی صحت فایل…",
  backing_up: `در حال تهیه${Z}ی نسخه${Z}ی پشتیبان…`,
  installing: "در حال نصب…",
  reverting: "در حال بازگردانی…",
};

export const linkKindTexts = {
  installer: "فایل نصبی",
  mirror: "لینک کمکی",
  patch: `به${Z}روزرسانی`,
  other: "فایل جانبی",
} as const;

export const installTexts = {
  processing: "در حال پردازش…",
  failed: "عملیات ناموفق بود.",
  installedOk: "نصب با موفقیت انجام شد.",
  revertedOk: `فایل${Z}های بازی بازگردانی شدند.`,
  detectFailed: `شناسایی نسخه${Z}ی بازی ناموفق بود.`,

  // The control's faces.
  installed: `فارسی${Z}ساز نصب شده`,
  revert: "حذف و بازگردانی",
  details: "جزئیات",
  readyToInstall: `دانلود کامل شد — آماده${Z}ی نصب`,
  continueInstall: `ادامه${Z}ی نصب`,
  verifying: "در حال بررسی صحت فایل…",
  paused: "دانلود متوقف شده است",
  sizeOf: (done: string, total: string) => `${done} از ${total}`,
  manageDownload: "مدیریت دانلود",
  downloadAndInstall: "دانلود و نصب",
  detectedVersion: `نسخه${Z}ی شناسایی${Z}شده:`,

  // The wizard.
  wizardTitle: (title: string) => `نصب ${title}`,
  steps: ["انتخاب پوشه", `شناسایی نسخه`, "دانلود", "نصب"],
  chooseIntroStart: `پوشه${Z}ی محل نصب بازی را انتخاب کنید — همان پوشه${Z}ای که فایل اجرایی بازی (مثلاً`,
  chooseIntroEnd: `) داخل آن قرار دارد.`,
  // Where games live on this desktop: a Steam library under the home folder, a Wine prefix's drive_c.
  chooseExamples: [
    ["استیم:", "~/.local/share/Steam/steamapps/common/..."],
    ["GOG:", "~/.wine/drive_c/GOG Games/..."],
  ] as ReadonlyArray<readonly [string, string]>,
  exampleExe: "Cuphead.exe",
  chooseManual: `نصب دستی: پوشه${Z}ای که خودتان بازی را در آن نصب کرده${Z}اید.`,
  chooseNote: `در این مرحله هیچ فایلی تغییر نمی${Z}کند؛ فقط چند فایل کوچک بازی بررسی می${Z}شود تا نسخه${Z}ی آن (استیم، GOG و…) به${Z}درستی شناسایی شود.`,
  chooseFolder: `انتخاب پوشه…`,
  noFolder: `هنوز پوشه${Z}ای انتخاب نشده است`,
  checkHint: `مطمئن شوید پوشه${Z}ی اصلی نصب بازی را انتخاب کرده${Z}اید و نسخه${Z}ی بازی با این فارسی${Z}ساز سازگار است.`,
  cancel: "انصراف",
  checkFolder: `بررسی پوشه و ادامه`,
  detectedTitle: `پوشه${Z}ی بازی تأیید شد.`,
  detectedText: `نسخه${Z}ی بازی شما شناسایی شد و فقط فایل${Z}های مخصوص همین نسخه دانلود می${Z}شود.`,
  detectedNote: `تا پایان دانلود هیچ فایلی از بازی تغییر نمی${Z}کند؛ پیش از نصب هم از فایل${Z}های اصلی نسخه${Z}ی پشتیبان تهیه می${Z}شود.`,
  changeFolder: "تغییر پوشه",
  startDownload: "شروع دانلود",
  verifyingFiles: `در حال بررسی صحت فایل${Z}ها…`,
  pause: "مکث",
  resume: "ادامه",
  cancelDownload: "لغو دانلود",
  backgroundNote: `می${Z}توانید این پنجره را ببندید؛ دانلود در پس${Z}زمینه ادامه پیدا می${Z}کند و از روی کارت کتابخانه قابل پیگیری است.`,
  doneTitle: "نصب با موفقیت انجام شد!",
  doneText: `فارسی${Z}ساز روی بازی نصب شد. از فایل${Z}های اصلی نسخه${Z}ی پشتیبان تهیه شده است و هر زمان بخواهید می${Z}توانید با دکمه${Z}ی «حذف و بازگردانی» روی کارت کتابخانه، بازی را به حالت اول برگردانید.`,
  finish: "پایان",
  keepOpen: `لطفاً تا پایان نصب، بازی را اجرا نکنید و لانچر را نبندید.`,
  readyTitle: `دانلود کامل شد و صحت فایل${Z}ها تأیید شد.`,
  readyText: `با زدن دکمه${Z}ی «نصب»، ابتدا از فایل${Z}هایی که تغییر می${Z}کنند نسخه${Z}ی پشتیبان تهیه می${Z}شود و سپس فارسی${Z}ساز نصب خواهد شد.`,
  gameFolder: `مسیر پوشه${Z}ی بازی`,
  change: "تغییر",
  chooseAgain: `پوشه${Z}ی بازی را دوباره انتخاب کنید`,
  gameVersion: `نسخه${Z}ی بازی`,
  checkedAtInstall: `هنگام نصب دوباره بررسی می${Z}شود`,
  install: "نصب",

  // The dialog.
  autoIntro: `با زدن گزینه${Z}ی زیر، نصب خودکار روی پوشه${Z}ی بازی شما انجام می${Z}شود.`,
  linksHeading: "دانلود فایل نصبی",
  copyAll: (count: string) => `کپی همه لینک${Z}ها (${count})`,
  copied: "کپی شد",
  copyAllFailed: `کپی لینک${Z}ها ناموفق بود.`,
  copyLink: "کپی لینک",
  copyLinkOf: (label: string) => `کپی لینک ${label}`,
  copyLinkFailed: "کپی لینک ناموفق بود.",
  openLinkFailed: "باز کردن لینک ناموفق بود.",
  noInstaller: `فایل نصبی این نسخه هنوز اضافه نشده است. به${Z}محض آماده شدن، از همین${Z}جا قابل دریافت خواهد بود.`,
  installGuide: (label: string) => `راهنمای نصب — ${label}`,
  uninstallGuide: (label: string) => `راهنمای حذف — ${label}`,

  // The product page's block.
  installFromLibrary: "نصب از کتابخانه",
  reportProblem: "گزارش مشکل",
  buyersOnly: `مخصوص خریداران`,
  afterClaim: `پس از دریافت رایگان فعال می${Z}شود`,
  afterPurchase: `پس از خرید فعال می${Z}شود`,
  openPcNote: `این فارسی${Z}ساز رایگان است و برای همه قابل نصب — خرید «نسخه${Z}ی حمایتی» فقط حمایت از تیم است و آن را به کتابخانه${Z}ی شما اضافه می${Z}کند.`,
  openOtherNote: (platform: string) =>
    `نسخه${Z}ی ${platform} — نصب خودکار فقط روی پی${Z}سی انجام می${Z}شود؛ فایل نصب این نسخه را از همین${Z}جا دریافت کنید.`,
  otherPlatformNote: (platform: string) =>
    `نسخه${Z}ی ${platform} — نصب خودکار فقط روی پی${Z}سی انجام می${Z}شود؛`,
  ownedNote: `دانلود و نصب این فارسی${Z}ساز از کتابخانه${Z}ی شما انجام می${Z}شود.`,
  buyFirstNote: `پس از خرید، دانلود و نصب از کتابخانه${Z}ی شما انجام می${Z}شود.`,
} as const;
