import { platformLabel } from "@mavlet/ui";
import type { LibraryEntry } from "@mavlet/ui/contract";

export interface LibraryFilter {
  q: string;
  platform: string;
  genre: string;
}

export const emptyFilter: LibraryFilter = { q: "", platform: "", genre: "" };

export const isFilterActive = (f: LibraryFilter) => f.q.trim() !== "" || f.platform !== "" || f.genre !== "";

/**
 * The form in which a title and a query are compared: Arabic yeh and kaf as their Persian letters,
 * the zero-width non-joiner as a blank, so a query typed on an Arabic keyboard or with a space still
 * finds the title.
 */
export const normalizeLibraryText = (text: string) =>
  text
    .toLowerCase()
    .replace(/\u064a/g, "\u06cc")
    .replace(/\u0643/g, "\u06a9")
    .replace(/\u200c/g, " ")
    .replace(/\s+/g, " ")
    .trim();

type FilterFields = Pick<LibraryEntry, "title" | "titleEn" | "category" | "genres">;

export function passesFilter(entry: FilterFields, f: LibraryFilter): boolean {
  if (f.platform && entry.category !== f.platform) return false;
  if (f.genre && !entry.genres.includes(f.genre)) return false;
  const q = normalizeLibraryText(f.q);
  return q === "" || normalizeLibraryText(`${entry.title} ${entry.titleEn}`).includes(q);
}

export interface FilterOption {
  value: string;
  label: string;
  count: number;
}

// Built on first use, not while the page starts: the locale's collation data takes a while.
let collator: Intl.Collator | undefined;
const compareFa = (a: string, b: string) => (collator ??= new Intl.Collator("fa")).compare(a, b);

function ranked(counts: Map<string, number>, label: (value: string) => string): FilterOption[] {
  return [...counts]
    .sort(([a, na], [b, nb]) => nb - na || compareFa(a, b))
    .map(([value, count]) => ({ value, label: label(value), count }));
}

/** The platforms of the library, most common first; each named by the last label the service gave. */
export function platformOptions(entries: readonly Pick<LibraryEntry, "category" | "categoryLabel">[]) {
  const counts = new Map<string, number>();
  const labels = new Map<string, string>();
  for (const e of entries) {
    if (!e.category) continue;
    counts.set(e.category, (counts.get(e.category) ?? 0) + 1);
    if (e.categoryLabel) labels.set(e.category, e.categoryLabel);
  }
  return ranked(counts, (category) => labels.get(category) ?? platformLabel(category));
}

export function genreOptions(entries: readonly Pick<LibraryEntry, "genres">[]) {
  const counts = new Map<string, number>();
  for (const e of entries) for (const g of e.genres) counts.set(g, (counts.get(g) ?? 0) + 1);
  return ranked(counts, (genre) => genre);
}
