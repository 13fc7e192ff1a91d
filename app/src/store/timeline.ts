import type { Product, TimelinePage } from "@mavlet/ui/contract";
import { storeTexts as T } from "./texts";

/** One entry of a timeline: a moment joined with its product; upcoming entries have no date. */
export interface TimelineEvent {
  key: string;
  product: Product;
  date: string | null;
  kind: "release" | "update";
  changes: string[];
}

/** The moments of a page with their products; a moment whose product the page lacks is dropped. */
export function eventsOf(page: TimelinePage): TimelineEvent[] {
  const products = new Map(page.products.map((p) => [p.id, p]));
  return page.moments.flatMap((m, i) => {
    const product = products.get(m.productId);
    if (!product) return [];
    const key = `${page.page}:${i}:${m.productId}`;
    return [{ key, product, date: m.date, kind: m.kind, changes: m.changes }];
  });
}

export interface EventTone {
  text: string;
  color: string;
}

/** The pill and rail colour of an event: what the product is first, else what the moment was. */
export function eventTone({ product: p, kind }: Pick<TimelineEvent, "product" | "kind">): EventTone {
  if (!p.published) return { text: T.tones.preview, color: "var(--warning)" };
  if (p.comingSoon) return { text: T.tones.comingSoon, color: "var(--violet)" };
  if (p.testRelease) return { text: T.tones.testRelease, color: "var(--coral)" };
  if (p.preOrder) return { text: T.tones.preOrder, color: "var(--primary)" };
  return kind === "release"
    ? { text: T.tones.release, color: "var(--success)" }
    : { text: T.tones.update, color: "var(--accent)" };
}
