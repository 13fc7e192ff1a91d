import type { ProductDetail } from "@mavlet/ui/contract";

export type SectionId =
  "gallery" | "genres" | "details" | "team" | "editions" | "faq" | "related" | "comments";

/** The sections the page guide lists, in page order; the team only when it has something to show. */
export function guideSections(p: Pick<ProductDetail, "credits" | "changelog">): SectionId[] {
  const team = p.credits.length > 0 || p.changelog.some((c) => c.date !== "");
  return [
    "gallery",
    "genres",
    "details",
    ...(team ? (["team"] as const) : []),
    "editions",
    "faq",
    "related",
    "comments",
  ];
}

/** How long a credits row takes to walk: longer for more names, between 6 and 18 seconds. */
export function creditsDuration(names: readonly string[]): number {
  const length = names.reduce((sum, n) => sum + n.length + 2, 0);
  return Math.round(Math.min(18, Math.max(6, 0.14 * length)) * 10) / 10;
}

export interface SectionBox {
  id: SectionId;
  top: number;
}

/**
 * The guide's current entry: the last section whose top has reached the line 120 px under the
 * scroller's top, the last one when the scroller is at its end, else the first.
 */
export function activeSection(
  sections: readonly SectionBox[],
  containerTop: number,
  atEnd: boolean,
): SectionId | null {
  if (sections.length === 0) return null;
  if (atEnd) return sections[sections.length - 1]!.id;
  let active = sections[0]!.id;
  for (const s of sections) if (s.top <= containerTop + 120) active = s.id;
  return active;
}
