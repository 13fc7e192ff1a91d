import { useEffect, useRef, useState } from "react";
import {
  ArrowLeftIcon,
  ArrowRightIcon,
  FlameIcon,
  ProductCard,
  dragScroll,
  toPersianDigits,
} from "@mavlet/ui";
import type { Product } from "@mavlet/ui/contract";
import { SectionHeader } from "./SectionHeader";
import { homeTexts as T } from "./texts";

const STEP_PX = 340;

export function PopularRail({ products }: { products: Product[] }) {
  const rail = useRef<HTMLDivElement>(null);
  const [ready, setReady] = useState(false);
  const list = products.slice(0, 8);
  const shown = list.length > 0;
  useEffect(() => {
    const el = rail.current;
    if (!shown || !el) return;
    setReady(true);
    return dragScroll(el);
  }, [shown]);
  if (!shown) return null;
  // In a right-to-left rail the next cards lie to the left.
  const scroll = (towards: 1 | -1) =>
    rail.current?.scrollBy({ left: -towards * STEP_PX, behavior: "smooth" });
  return (
    <section
      className="home-section section-rise"
      data-snap-section=""
      data-section="popular"
      data-rail-ready={ready ? "" : undefined}
    >
      <SectionHeader
        icon={<FlameIcon />}
        from="var(--violet)"
        to="var(--coral)"
        title={
          <>
            {T.popular}
            <span className="rounded-full bg-white/10 px-2 py-0.5 text-xs font-bold">
              {toPersianDigits(list.length)}
            </span>
          </>
        }
        subtitle={T.popularText}
        storeLink="/store?sort=bestselling"
      >
        <button
          type="button"
          aria-label={T.previous}
          onClick={() => scroll(-1)}
          className="rail-arrow round-arrow popular-arrow glass"
        >
          <ArrowRightIcon className="size-4" />
        </button>
        <button
          type="button"
          aria-label={T.next}
          onClick={() => scroll(1)}
          className="rail-arrow round-arrow popular-arrow glass"
        >
          <ArrowLeftIcon className="size-4" />
        </button>
      </SectionHeader>
      <div
        ref={rail}
        className="rail-scroller popular-rail no-scrollbar flex gap-4 overflow-x-auto py-[10px]"
      >
        {list.map((p, i) => (
          <div key={p.id} className="popular-card shrink-0">
            <ProductCard product={p} index={i} highlight />
          </div>
        ))}
      </div>
    </section>
  );
}
