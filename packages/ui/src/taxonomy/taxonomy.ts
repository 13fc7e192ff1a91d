import type { Facet } from "../contract/catalog";

export type TermKind = "platform" | "genre" | "tag";

export const KIND_NAMES: Record<TermKind, string> = { platform: "پلتفرم", genre: "ژانر", tag: "برچسب" };
export const KIND_COLORS: Record<TermKind, string> = {
  platform: "#3b82f6",
  genre: "#f97316",
  tag: "#14b8a6",
};

/** URL lists and browse links carry a term by its slug, or by its value when it has none. */
export const termKey = (term: Pick<Facet, "slug" | "value">) => term.slug || term.value;

/** The label of a key among the facet terms of its kind; a key no term knows shows as itself. */
export function termLabel(terms: readonly Facet[], key: string): string {
  return terms.find((t) => termKey(t) === key)?.label ?? key;
}

/**
 * The comparable form of a term's text: trimmed, lower case, Arabic kaf and yeh as their Persian
 * letters, and the zero-width non-joiner and the direction marks as blanks.
 */
export function normalizeTermText(text: string): string {
  return text
    .trim()
    .toLowerCase()
    .replace(/\u0643/g, "\u06a9")
    .replace(/[\u064a\u0649]/g, "\u06cc")
    .replace(/[\u200c\u200e\u200f]/g, " ")
    .replace(/\s+/g, " ")
    .trim();
}

// Persian writes the same word with a non-joiner, a blank or neither ("جهان‌باز", "جهان باز",
// "جهانباز"), and the service's labels use all three: lookups compare without any of them.
const lookupForm = (text: string) => normalizeTermText(text).replace(/ /g, "");

function aliasTable(entries: ReadonlyArray<readonly [string, readonly string[]]>): Map<string, string> {
  const table = new Map<string, string>();
  for (const [key] of entries) table.set(lookupForm(key), key);
  for (const [key, aliases] of entries) {
    for (const alias of aliases) {
      const form = lookupForm(alias);
      if (!table.has(form)) table.set(form, key);
    }
  }
  return table;
}

const PLATFORM_ALIASES = aliasTable([
  ["pc", ["windows", "win", "pc-windows", "desktop", "پی‌سی", "پی سی", "کامپیوتر", "ویندوز"]],
  ["android", ["apk", "mobile", "اندروید", "موبایل"]],
  [
    "console",
    [
      "ps",
      "ps4",
      "ps5",
      "playstation",
      "playstation-4",
      "playstation-5",
      "ps-4",
      "ps-5",
      "switch",
      "ns",
      "nintendo-switch",
      "nintendo",
      "xbox",
      "کنسول",
      "پلی‌استیشن",
      "پلی استیشن",
      "پلی‌ستیشن",
      "ایکس‌باکس",
      "نینتندو",
    ],
  ],
]);

const PLATFORM_LABELS: Record<string, string> = {
  all: "همه",
  free: "رایگان",
  paid: "غیررایگان",
  pc: "پی‌سی",
  android: "اندروید",
  console: "کنسول",
};

/** The platform a category names, its aliases ("ps5", "ویندوز") folded into the three keys. */
export function platformKey(category: string): string {
  const plain = category.trim().toLowerCase();
  return PLATFORM_ALIASES.get(lookupForm(plain)) ?? plain;
}

export function platformLabel(category: string, label?: string | null): string {
  if (label) return label;
  return PLATFORM_LABELS[platformKey(category)] ?? category;
}

/** Only the category "pc" itself: the automatic install exists for that category alone. */
export const isPcPlatform = (category: string) => category.trim().toLowerCase() === "pc";

/** The genre keys with their colours and Persian names. */
export const GENRES: ReadonlyArray<readonly [key: string, color: string, aliases: readonly string[]]> = [
  ["action", "#fb7185", ["اکشن"]],
  ["shooter", "#f43f5e", ["شوتر", "تیراندازی"]],
  ["hack-and-slash", "#e11d48", ["هک اند اسلش"]],
  ["warfare", "#ef4444", ["جنگی", "نظامی"]],
  ["racing", "#f97316", ["مسابقه‌ای", "ماشین‌سواری", "رانندگی"]],
  ["sports-game", "#fb923c", ["ورزشی"]],
  ["comedy", "#fbbf24", ["کمدی", "طنز"]],
  ["crime", "#eab308", ["جنایی"]],
  ["historical", "#ca8a04", ["تاریخی"]],
  ["drama", "#fda4af", ["درام", "داستانی", "داستان‌محور"]],
  ["open-world", "#84cc16", ["جهان‌باز", "اوپن‌ورلد"]],
  ["survival", "#22c55e", ["بقا"]],
  ["sandbox", "#4ade80", ["ساندباکس", "جعبه‌شنی"]],
  ["indie", "#34d399", ["مستقل", "ایندی"]],
  ["text-base", "#a3e635", ["متنی"]],
  ["simulator", "#2dd4bf", ["شبیه‌سازی", "شبیه‌ساز"]],
  ["stealth", "#14b8a6", ["مخفی‌کاری"]],
  ["science-fiction", "#22d3ee", ["علمی‌تخیلی", "علمی تخیلی"]],
  ["adventure", "#06b6d4", ["ماجراجویی", "ماجرایی"]],
  ["virtual-reality", "#38bdf8", ["واقعیت‌مجازی", "واقعیت مجازی"]],
  ["defence", "#0284c7", ["دفاعی", "برج دفاعی"]],
  ["strategy", "#2563eb", ["استراتژیک", "استراتژی"]],
  ["tactical", "#3b82f6", ["تاکتیکی"]],
  ["bird-view", "#4f46e5", ["زاویه پرنده"]],
  ["isometric", "#4338ca", ["ایزومتریک"]],
  ["first-person", "#6366f1", ["اول شخص", "اول‌شخص"]],
  ["third-person", "#818cf8", ["سوم شخص", "سوم‌شخص"]],
  ["side-view", "#a5b4fc", ["نمای جانبی", "دوبعدی"]],
  ["single-player", "#d946ef", ["تک نفره", "تک‌نفره"]],
  ["multiplayer", "#e879f9", ["چند نفره", "چندنفره", "آنلاین"]],
  ["coop", "#f0abfc", ["همکاری", "تعاونی"]],
  ["fantasy", "#a78bfa", ["فانتزی"]],
  ["rpg", "#8b5cf6", ["نقش‌آفرینی", "نقش آفرینی"]],
  ["roguelike", "#7c3aed", ["روگ‌لایک", "روگ لایک"]],
  ["horror", "#c084fc", ["ترسناک", "وحشت"]],
  ["thriller", "#a855f7", ["دلهره‌آور", "هیجان‌انگیز"]],
  ["mystery", "#9333ea", ["معمایی", "رازآلود"]],
  ["platform", "#db2777", ["سکوبازی", "پلتفرمر"]],
  ["arcade", "#ec4899", ["آرکید"]],
  ["puzzle", "#f472b6", ["معمابازی", "پازل"]],
  ["point-and-click", "#f9a8d4", ["اشاره و کلیک"]],
];

const GENRE_LOOKUP = aliasTable(GENRES.map(([key, , aliases]) => [key, aliases] as const));
const GENRE_COLORS = new Map(GENRES.map(([key, color]) => [key, color]));

/** The genre key a slug or a label names, if any. */
export const genreKeyOf = (text: string): string | undefined => GENRE_LOOKUP.get(lookupForm(text));

export interface TermStyle {
  /** The genre whose icon the term shows; none for a term the taxonomy does not know. */
  iconKey: string | undefined;
  color: string;
}

export function termStyle(term: Pick<Facet, "slug" | "label" | "color">, fallbackColor: string): TermStyle {
  const iconKey = (term.slug ? genreKeyOf(term.slug) : undefined) ?? genreKeyOf(term.label);
  return {
    iconKey,
    color: term.color || (iconKey && GENRE_COLORS.get(iconKey)) || fallbackColor,
  };
}

/** FNV-1a over the UTF-16 code units, as an unsigned 32-bit number. */
export function fnv1a(text: string): number {
  let hash = 2166136261;
  for (let i = 0; i < text.length; i++) {
    hash ^= text.charCodeAt(i);
    hash = Math.imul(hash, 16777619);
  }
  return hash >>> 0;
}
