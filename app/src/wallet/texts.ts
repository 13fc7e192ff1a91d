import type { WalletTransaction } from "@mavlet/ui/contract";

export const walletTexts = {
  title: "کیف پول",
  nav: "کیف پول",
  toman: "تومان",
  unknown: "—",

  // Balance re-check
  check: "بررسی موجودی",
  checkCooling: (seconds: string) => `بررسی موجودی (${seconds})`,
  checkedJustNow: "موجودی همین حالا بررسی شد",
  coolingToast: "موجودی همین چند لحظه پیش بررسی شد؛ کمی بعد دوباره امتحان کنید.",
  checkDone: "موجودی به‌روزرسانی شد.",
  checkFailed: "به‌روزرسانی موجودی ناموفق بود.",

  // Balance card
  cardTitle: "کیف پول ماولت",
  cardSubtitle: "اعتبار قابل استفاده در فروشگاه",
  active: "فعال",
  currentBalance: "موجودی فعلی",
  lastCheck: "آخرین بررسی موجودی",
  donate: "حمایت",
  topUp: "افزایش موجودی",

  // Trend
  trendTitle: "روند موجودی",
  trendSubtitle: "در تراکنش‌های اخیر",
  trendTooFew: "برای نمایش نمودار به حداقل دو تراکنش نیاز است.",
  trendGraphic: "نمودار روند موجودی کیف پول",

  // Statistic tiles
  statCount: "تعداد کل تراکنش‌ها",
  statCountSuffix: "تراکنش",
  statCredit: "واریز اخیر",
  statDebit: "برداشت اخیر",

  // History
  historyTitle: "تاریخچه تراکنش‌ها",
  filterAll: "همه",
  filterCredit: "واریز",
  filterDebit: "برداشت",
  historyFailedTitle: "بارگذاری تاریخچه ناموفق بود",
  historyFailedText: "در دریافت تراکنش‌های شما مشکلی پیش آمد. کمی بعد دوباره تلاش کنید.",
  historyEmptyTitle: "هنوز تراکنشی ندارید",
  historyEmptyText: "با اولین شارژ کیف پول یا خرید، تراکنش‌های شما اینجا نمایش داده می‌شوند.",
  historyFilteredTitle: "تراکنشی در این دسته نیست",
  historyFilteredText: "فیلتر دیگری را امتحان کنید یا همه‌ی تراکنش‌ها را ببینید.",
  rowBalance: "موجودی: ",
  pageOf: (page: string, pages: string) => `صفحه ${page} از ${pages}`,
  newer: "جدیدتر",
  older: "قدیمی‌تر",

  // Transaction dialog
  detailTitle: "جزئیات تراکنش",
  date: "تاریخ",
  balanceAfter: "موجودی پس از تراکنش",
  reference: "شماره پیگیری",
  note: "توضیحات",
  orderItems: "اقلام این خرید",
  refundOrder: "سفارش مربوط به این بازگشت",
  orderUnavailable: "جزئیات سفارش در دسترس نیست.",
  orderStatus: "وضعیت سفارش",
  orderAmount: "مبلغ کل سفارش",
  orderId: "شناسه سفارش",

  // Top-up
  topUpTitle: "افزایش موجودی کیف پول",
  topUpSubtitle: "پرداخت امن از طریق درگاه دارمت",
  topUpAmount: "مبلغ شارژ",
  customAmount: "مبلغ دلخواه",
  customPlaceholder: "مثلاً ۱۵۰۰۰۰",
  minimumHint: (minimum: string) => `حداقل مبلغ شارژ ${minimum} تومان است.`,
  next: "ادامه",
  walletBalance: "موجودی فعلی کیف پول",
  yourCode: "کد پرداخت شما",
  messageLabel: "پیامی که ارسال می‌شود",
  messageNote: "در صفحه پرداخت، مبلغ و این پیام را تغییر ندهید؛ فقط روی «ارسال و پرداخت» بزنید.",
  openPage: "باز کردن صفحه پرداخت",
  delayNote:
    "شارژ کیف پول ممکن است تا ۵ دقیقه طول بکشد. اگر بلافاصله پس از پرداخت اعمال نشد، چند دقیقه صبر کنید و دوباره «بررسی موجودی» را بزنید.",
  message: (code: string) => `شارژ کیف پول ماولت — کد شما: ${code} (لطفاً این پیام را تغییر ندهید)`,
  noMessage: "…",
  pageOpened: "صفحه پرداخت در مرورگر باز شد. پس از پرداخت، موجودی به‌روزرسانی می‌شود.",
  pageFailed: "باز کردن صفحه پرداخت ناموفق بود.",
  creditedTitle: "موجودی شما شارژ شد",
  credited: (credited: string, balance: string) =>
    `${credited} تومان به کیف پول شما اضافه شد. موجودی فعلی ${balance} تومان است.`,
  notYet:
    "هنوز موجودی تغییری نکرده است. اگر همین حالا پرداخت کرده‌اید، تا چند دقیقه دیگر اعمال می‌شود — کمی بعد دوباره بررسی کنید.",
  changeAmount: "← تغییر مبلغ",
  close: "بستن",
  codeFailedToast: "دریافت کد پرداخت ناموفق بود. دوباره تلاش کنید.",
  codeFailed: "دریافت کد پرداخت ناموفق بود.",
  retry: "تلاش دوباره",
  copyCode: "کپی کد",
  copyFailed: "کپی نشد.",

  // Donation
  donateTitle: "حمایت از ماولت",
  donateIntro:
    "هر مبلغی که دوست دارید از موجودی کیف پولتان به تیم ماولت هدیه دهید. این مبلغ صرف ساخت فارسی‌سازهای بعدی می‌شود. ❤️",
  yourBalance: "موجودی فعلی شما",
  donateField: "مبلغ حمایت (تومان)",
  donatePlaceholder: "مثلاً 50000",
  donateOverBalance: "مبلغ حمایت نمی‌تواند از موجودی کیف پول بیشتر باشد.",
  donateHint: (minimum: string) => `حداقل ${minimum} تومان و مضربی از آن — تا موجودی رند بماند.`,
  donateInvalid: (minimum: string) => `مبلغ حمایت باید حداقل ${minimum} تومان و مضربی از آن باشد.`,
  donateSubmit: "حمایت می‌کنم",
  donateThanks: "از حمایت شما از ماولت صمیمانه سپاسگزاریم!",
  donateFailed: "ثبت حمایت ناموفق بود. دوباره تلاش کنید.",

  // Transaction types
  credit: "واریز",
  debit: "برداشت",
} as const;

/** Row labels by reason; a reason the interface does not know reads as an adjustment. */
export const reasonLabels: Record<WalletTransaction["reason"], string> = {
  topup: "شارژ کیف پول",
  purchase: "خرید فارسی‌ساز",
  refund: "بازگشت پول",
  adjustment: "اصلاح موجودی",
  migration: "انتقال موجودی قدیمی",
  donation: "حمایت از ماولت",
};

export const orderStatusLabels: Record<string, string> = {
  paid: "پرداخت‌شده",
  refunded: "بازگشت داده‌شده",
  pending: "در انتظار پرداخت",
  failed: "ناموفق",
  expired: "منقضی‌شده",
};
