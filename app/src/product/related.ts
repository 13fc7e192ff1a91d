import type { Product } from "@mavlet/ui/contract";

const STOP_WORDS = new Set([
  "فارسی\u200cساز",
  "فارسیساز",
  "فارسی",
  "ساز",
  "نسخه",
  "ویژه",
  "کامل",
  "زیرنویس",
  "رابط",
  "کاربری",
  "و",
]);

/** The words of a title that say what it is about: no stop words, nothing shorter than two units. */
export const titleWords = (title: string): string[] =>
  title
    .split(/[\s\u2014:\u060c|/-]+/)
    .map((w) => w.trim())
    .filter((w) => w.length >= 2 && !STOP_WORDS.has(w));

type Related = Pick<Product, "id" | "title" | "tags" | "category">;

export function relatedScore(p: Related, c: Related): number {
  const theirs = new Set(titleWords(c.title));
  const words = titleWords(p.title).filter((w) => theirs.has(w)).length;
  const tags = p.tags.filter((t) => c.tags.includes(t)).length;
  return 6 * words + 3 * tags + (p.category === c.category ? 2 : 0);
}

/** Up to four products most like this one; ties keep the catalogue's order. */
export function relatedProducts<T extends Related>(p: Related, candidates: readonly T[], limit = 4): T[] {
  return candidates
    .filter((c) => c.id !== p.id)
    .map((c, i) => ({ c, i, score: relatedScore(p, c) }))
    .filter((x) => x.score > 0)
    .sort((a, b) => b.score - a.score || a.i - b.i)
    .slice(0, limit)
    .map((x) => x.c);
}
