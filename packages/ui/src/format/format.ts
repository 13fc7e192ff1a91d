const LOCALE = "fa-IR";
const ZONE = "Asia/Tehran";

/**
 * One formatter per style, each built on its first use: building an Intl formatter costs far more
 * than using one, and the first one of the locale and time zone loads their data, some 15 ms that
 * the start of the page (its sign-in screen formats nothing) would otherwise wait for.
 */
function once<T>(build: () => T): () => T {
  let built: T | undefined;
  return () => (built ??= build());
}

const numberFormat = once(() => new Intl.NumberFormat(LOCALE, { maximumFractionDigits: 3 }));
const gigaFormat = once(() => new Intl.NumberFormat(LOCALE, { maximumFractionDigits: 1 }));
const dateLong = once(() => new Intl.DateTimeFormat(LOCALE, { dateStyle: "long", timeZone: ZONE }));
const dateTime = once(
  () => new Intl.DateTimeFormat(LOCALE, { dateStyle: "medium", timeStyle: "short", timeZone: ZONE }),
);
const dateShort = once(() => new Intl.DateTimeFormat(LOCALE, { dateStyle: "short", timeZone: ZONE }));
const partsFormat = once(
  () =>
    new Intl.DateTimeFormat(LOCALE, {
      day: "numeric",
      month: "long",
      year: "numeric",
      timeZone: ZONE,
    }),
);

export interface MoneyLike {
  amount: number;
}

export interface TitledProduct {
  title: string;
  titleEn: string;
}

export const formatNumber = (n: number): string => numberFormat().format(n);

const PERSIAN_DIGITS = "۰۱۲۳۴۵۶۷۸۹";
export const toPersianDigits = (v: string | number): string =>
  String(v).replace(/[0-9]/g, (d) => PERSIAN_DIGITS[Number(d)]!);

/**
 * What the user typed, with every Persian (U+06F0-06F9, what a Persian keyboard types) and
 * Arabic-Indic (U+0660-0669, an Arabic keyboard's) digit as the ASCII digit it is; every other
 * character stays. Numbers and codes are read through it, so the same amount or code typed on any
 * of these keyboards means the same thing to the service.
 */
export const toAsciiDigits = (text: string): string =>
  text.replace(/[\u06F0-\u06F9\u0660-\u0669]/g, (d) => {
    const code = d.charCodeAt(0);
    return String(code - (code >= 0x06f0 ? 0x06f0 : 0x0660));
  });

export const formatMoney = (money: MoneyLike): string =>
  money.amount === 0 ? "رایگان" : `${formatNumber(money.amount)} تومان`;

/** A minus sign that stays on the left of the number inside right-to-left text. */
export const formatDeduction = (money: MoneyLike): string =>
  `\u2066\u2212${formatNumber(money.amount)}\u2069 تومان`;

export function formatSize(bytes: number): string {
  const giga = bytes / 1_000_000_000;
  if (giga >= 1) return `${gigaFormat().format(giga)} گیگابایت`;
  return `${formatNumber(Math.round(bytes / 1_000_000))} مگابایت`;
}

function toDate(value: string | number | Date): Date | null {
  const date = value instanceof Date ? value : new Date(value);
  return Number.isNaN(date.getTime()) ? null : date;
}

function formatWith(format: () => Intl.DateTimeFormat) {
  return (value: string | number | Date): string => {
    const date = toDate(value);
    return date ? format().format(date) : String(value);
  };
}

export const formatDate = formatWith(dateLong);
export const formatDateTime = formatWith(dateTime);
export const formatDateShort = formatWith(dateShort);

export function dateParts(
  value: string | number | Date,
): { day: string; month: string; year: string } | null {
  const date = toDate(value);
  if (!date) return null;
  const parts = partsFormat().formatToParts(date);
  const pick = (type: Intl.DateTimeFormatPartTypes) => parts.find((p) => p.type === type)?.value;
  const day = pick("day");
  const month = pick("month");
  const year = pick("year");
  return day && month && year ? { day, month, year } : null;
}

export function closesInText(value: string | null | undefined, now: number = Date.now()): string | null {
  if (!value) return null;
  const date = toDate(value);
  if (!date || date.getTime() <= now) return null;
  const minutes = Math.floor((date.getTime() - now) / 60_000);
  if (minutes < 1) return "کمتر از یک دقیقه تا بسته شدن";
  if (minutes < 60) return `${formatNumber(minutes)} دقیقه تا بسته شدن`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `${formatNumber(hours)} ساعت تا بسته شدن`;
  return `${formatNumber(Math.floor(hours / 24))} روز تا بسته شدن`;
}

export const displayTitle = (product: TitledProduct): string => product.titleEn.trim() || product.title;

export const packTitle = (product: TitledProduct): string => `فارسی\u200cساز ${displayTitle(product)}`;

export const isAvailable = (product: { comingSoon?: unknown }): boolean => product.comingSoon !== true;

/**
 * The form in which Persian texts are compared when searching: Arabic yeh and kaf become their
 * Persian letters and the zero-width non-joiner a blank, so "كتاب‌ها" finds "کتاب ها".
 */
export const foldPersian = (value: string): string =>
  value
    .replace(/[\u064A\u0649]/g, "\u06CC")
    .replace(/\u0643/g, "\u06A9")
    .replace(/\u200C/g, " ");
