import { cx, formatMoney, platformIcon, platformLabel, usePlatform } from "@mavlet/ui";
import type { ProductDetail } from "@mavlet/ui/contract";
import { productTexts as T } from "./texts";

/**
 * The same game on its other platforms, each its own product. Switching replaces the address and
 * hands the current scroll offset on, so the other platform's page opens at the same height.
 */
export function PlatformSwitch({
  product,
  onBeforeSwitch,
}: {
  product: ProductDetail;
  onBeforeSwitch?: (offset: number) => void;
}) {
  const { Link, routes, scrollContainer } = usePlatform();
  if (product.platforms.length < 2) return null;
  return (
    <div className="flex flex-col gap-2">
      <span className="text-xs text-[var(--text-muted)]">{T.platform}</span>
      <div role="group" aria-label={T.choosePlatform} className="flex flex-wrap gap-2">
        {product.platforms.map((entry) => {
          const current = entry.productId === product.id;
          const label = platformLabel(entry.category, entry.categoryLabel);
          const Icon = platformIcon(entry.category);
          return (
            <Link
              key={entry.productId}
              to={routes.product({ id: entry.productId })}
              replace
              title={`${label} — ${formatMoney(entry.price)}`}
              aria-current={current ? "page" : undefined}
              onClick={(event) => {
                if (current) {
                  event.preventDefault();
                  return;
                }
                onBeforeSwitch?.(scrollContainer?.current?.scrollTop ?? window.scrollY);
              }}
              className={cx(
                "flex items-center gap-1.5 rounded-[var(--radius-control)] border px-3 py-1.5 text-sm",
                current
                  ? "border-[var(--primary)] bg-[color-mix(in_oklch,var(--primary)_16%,transparent)]"
                  : "hover:border-[var(--primary)]",
              )}
            >
              <Icon className="size-4" />
              {label}
            </Link>
          );
        })}
      </div>
    </div>
  );
}
