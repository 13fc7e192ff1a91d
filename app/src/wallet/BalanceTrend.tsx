import { useId } from "react";
import { Skeleton } from "@mavlet/ui";
import type { WalletTransaction } from "@mavlet/ui/contract";
import { walletTexts as T } from "./texts";
import { TREND_HEIGHT, TREND_WIDTH, trendGeometry } from "./trend";

/** The balances after the transactions of the page, oldest first (the page lists the newest first). */
export function BalanceTrend({ loading, items }: { loading: boolean; items: WalletTransaction[] }) {
  // Gradient ids go into url(#…) references, where the punctuation of React's ids does not belong.
  const id = `trend${useId().replace(/[^\w-]/g, "")}`;
  if (loading) return <Skeleton className="h-[110px]" />;
  const geometry = trendGeometry(items.map((t) => t.balanceAfter.amount).reverse());
  if (!geometry) {
    return (
      <p className="grid h-[110px] place-items-center text-center text-sm text-muted">{T.trendTooFew}</p>
    );
  }
  const line = `${id}-line`;
  const area = `${id}-area`;
  return (
    <div className="relative h-[110px]">
      <svg
        viewBox={`0 0 ${TREND_WIDTH} ${TREND_HEIGHT}`}
        preserveAspectRatio="none"
        className="size-full overflow-visible"
        role="img"
        data-trend=""
      >
        <title>{T.trendGraphic}</title>
        <defs>
          <linearGradient id={line} x1="0" x2="1" y1="0" y2="0">
            <stop offset="0%" stopColor="var(--accent)" />
            <stop offset="100%" stopColor="var(--primary)" />
          </linearGradient>
          <linearGradient id={area} x1="0" x2="0" y1="0" y2="1">
            <stop offset="0%" stopColor="var(--primary)" stopOpacity="0.32" />
            <stop offset="100%" stopColor="var(--primary)" stopOpacity="0" />
          </linearGradient>
        </defs>
        <path d={geometry.area} fill={`url(#${area})`} />
        <path
          d={geometry.line}
          fill="none"
          stroke={`url(#${line})`}
          strokeWidth="2.5"
          strokeLinecap="round"
          strokeLinejoin="round"
          vectorEffect="non-scaling-stroke"
          data-trend-line=""
        />
      </svg>
      {/* The dot of radius 4 stays round however far the drawing is stretched. */}
      <span
        className="absolute size-2 -translate-x-1/2 -translate-y-1/2 rounded-full bg-primary"
        style={{
          left: `${(geometry.end.x / TREND_WIDTH) * 100}%`,
          top: `${(geometry.end.y / TREND_HEIGHT) * 100}%`,
        }}
        aria-hidden="true"
      />
    </div>
  );
}
