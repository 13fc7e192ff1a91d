import type { MouseEvent } from "react";
import { FitRow, usePlatform } from "@mavlet/ui";
import type { Product } from "@mavlet/ui/contract";

/** A product's genres in one fitted row; each chip opens its genre without following the card's link. */
export function TermChips({ product, className }: { product: Product; className?: string }) {
  const { navigate, routes } = usePlatform();
  const open = (genre: string) => (event: MouseEvent) => {
    event.preventDefault();
    event.stopPropagation();
    navigate(routes.browseTerm("genre", genre));
  };
  return (
    <FitRow
      className={className ? `gap-1.5 ${className}` : "gap-1.5"}
      items={product.genres.map((genre) => ({
        key: genre,
        label: genre,
        node: (
          <button type="button" onClick={open(genre)} className="term-chip relative z-[2]">
            {genre}
          </button>
        ),
      }))}
    />
  );
}
