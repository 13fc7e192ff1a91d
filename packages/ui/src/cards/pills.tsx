import type { Product } from "../contract/catalog";
import { Badge, type BadgeTone } from "../primitives/misc";
import { uiTexts as T } from "../texts";

type PillProduct = Pick<
  Product,
  "published" | "comingSoon" | "preOrder" | "testRelease" | "supporterRelease" | "badge"
>;

/** Every status of a product, in the order they are shown. */
export function statusPills(p: PillProduct): string[] {
  const pills: string[] = [];
  if (!p.published) pills.push(T.unpublished);
  if (p.comingSoon) pills.push(T.comingSoon);
  if (p.preOrder) pills.push(T.preOrder);
  if (p.testRelease) pills.push(T.testRelease);
  if (p.supporterRelease) pills.push(T.supporterRelease);
  return pills;
}

/** The one pill a card shows first: unpublished beats the sales badge, which beats the statuses. */
export function primaryPill(p: PillProduct): string | null {
  if (!p.published) return T.unpublished;
  if (p.badge) return T.badges[p.badge];
  return statusPills(p)[0] ?? null;
}

const TONE: Record<string, BadgeTone> = {
  [T.unpublished]: "warning",
  [T.badges.new]: "accent",
  [T.badges.bestseller]: "coral",
  [T.badges.updated]: "success",
  [T.comingSoon]: "violet",
  [T.preOrder]: "primary",
  [T.supporterRelease]: "coral",
};

/** A status pill; over a picture it takes the class "art-pill", whose veil keeps it legible. */
export function Pill({ text, className }: { text: string; className?: string }) {
  return (
    <Badge tone={TONE[text] ?? "neutral"} className={className}>
      {text}
    </Badge>
  );
}

export function StatusPills({ product, pillClassName }: { product: PillProduct; pillClassName?: string }) {
  return (
    <span className="flex flex-wrap gap-1.5">
      {statusPills(product).map((text) => (
        <Pill key={text} text={text} className={pillClassName} />
      ))}
    </span>
  );
}
