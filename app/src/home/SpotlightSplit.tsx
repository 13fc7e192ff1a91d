import { useState, type CSSProperties } from "react";
import { m, useReducedMotion } from "motion/react";
import {
  CardCartButton,
  CoverArt,
  StatusPills,
  formatMoney,
  isAvailable,
  packTitle,
  usePlatform,
} from "@mavlet/ui";
import type { Product } from "@mavlet/ui/contract";
import { ViewSection } from "./SectionHeader";
import { spotlightPair } from "./select";

const GROW = { type: "spring", stiffness: 220, damping: 28 } as const;

/** Two wide panels side by side; the one under the pointer or focus takes more of the row. */
export function SpotlightSplit({ products }: { products: Product[] }) {
  const { Link, routes } = usePlatform();
  const reduced = useReducedMotion() ?? false;
  const [hot, setHot] = useState<number | null>(null);
  const pair = spotlightPair(products);
  if (pair.length < 2) return null;
  return (
    <ViewSection name="spotlight">
      <div className="spotlight flex flex-col gap-4 @min-[36rem]:h-72 @min-[36rem]:flex-row">
        {pair.map((p, i) => {
          const title = packTitle(p);
          const grow = reduced || hot === null ? 5 : hot === i ? 6 : 4;
          return (
            <m.div
              key={p.id}
              className="spotlight-panel group relative min-w-0 basis-0 overflow-hidden rounded-[var(--radius-3xl)]"
              style={{ "--cover": p.coverColor, flexGrow: 5 } as CSSProperties}
              animate={{ flexGrow: grow }}
              transition={GROW}
              onPointerEnter={() => setHot(i)}
              onPointerLeave={() => setHot(null)}
              onFocus={() => setHot(i)}
              onBlur={() => setHot(null)}
            >
              <CoverArt
                color={p.coverColor}
                image={p.banner ?? p.poster}
                sizes="(max-width: 64rem) 100vw, 52vw"
                className="spotlight-art size-full"
              />
              <span aria-hidden="true" className="spotlight-shade absolute inset-0" />
              <Link to={routes.product(p)} aria-label={title} className="absolute inset-0 z-[1]" />
              <div className="spotlight-caption pointer-events-none absolute inset-x-5 bottom-5 z-[2] flex items-end gap-3 [&_button]:pointer-events-auto">
                <div className="min-w-0 flex-1">
                  <h3 className="text-legible line-clamp-2 text-xl font-extrabold text-white">
                    <bdi>{title}</bdi>
                  </h3>
                  <div className="mt-2">
                    {isAvailable(p) ? (
                      <span className="font-bold text-white">{formatMoney(p.price)}</span>
                    ) : (
                      <StatusPills product={p} />
                    )}
                  </div>
                </div>
                <CardCartButton product={p} />
              </div>
            </m.div>
          );
        })}
      </div>
    </ViewSection>
  );
}
