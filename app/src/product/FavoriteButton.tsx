import { useState } from "react";
import { cx, HeartIcon } from "@mavlet/ui";
import { productTexts as T } from "./texts";

const DOTS = Array.from({ length: 8 }, (_, i) => i * 45);

/** A heart that is filled while the product is a favourite; turning it on throws a burst of dots. */
export function FavoriteButton({ favorited, onToggle }: { favorited: boolean; onToggle: () => void }) {
  const [burst, setBurst] = useState(0);
  return (
    <button
      type="button"
      aria-label={T.favorite}
      aria-pressed={favorited}
      onClick={() => {
        if (!favorited) setBurst((n) => n + 1);
        onToggle();
      }}
      className={cx(
        "glass relative grid size-11 shrink-0 place-items-center rounded-[var(--radius-control)]",
        favorited ? "text-[var(--coral)]" : "text-[var(--text-muted)] hover:text-[var(--text)]",
      )}
    >
      <HeartIcon className="size-5" fill={favorited ? "currentColor" : "none"} />
      {burst > 0 && (
        <span key={burst} aria-hidden="true" className="pointer-events-none absolute inset-0">
          {DOTS.map((angle) => (
            <span
              key={angle}
              className="favorite-burst-dot"
              style={{ "--angle": `${angle}deg` } as React.CSSProperties}
            />
          ))}
        </span>
      )}
    </button>
  );
}
