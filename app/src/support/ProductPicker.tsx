import { useState } from "react";
import type { Product } from "@mavlet/ui/contract";
import { Button, CoverArt, SearchIcon, Skeleton, TextInput, packTitle, useDebouncedValue } from "@mavlet/ui";
import { useCatalog } from "../store/queries";
import { supportTexts as T } from "./texts";

const SEARCH_PAGE_SIZE = 8;
// Wide enough for the whole demo catalogue and most real ones, so a product named in the address
// is usually found without a search.
const LOOKUP_PAGE_SIZE = 100;

function ProductLine({ product }: { product: Product }) {
  return (
    <>
      <CoverArt
        color={product.coverColor}
        image={product.poster ?? product.thumb ?? product.banner}
        glyph={false}
        sizes="40px"
        className="size-10 shrink-0 rounded-[var(--radius-sm)]"
      />
      <span className="flex min-w-0 flex-col text-start">
        <bdi className="truncate text-sm font-semibold">{packTitle(product)}</bdi>
        <span className="truncate text-xs text-[var(--text-muted)]">{product.title}</span>
      </span>
    </>
  );
}

/** The product a ticket is about: searched in the catalogue, or the one the address named. */
export function ProductPicker({
  productId,
  onChange,
}: {
  productId: string;
  onChange: (productId: string) => void;
}) {
  const [typed, setTyped] = useState("");
  const search = useDebouncedValue(typed, 300).trim();
  const results = useCatalog({ search, pageSize: SEARCH_PAGE_SIZE });
  const lookup = useCatalog({ pageSize: LOOKUP_PAGE_SIZE }, productId !== "" && search === "");
  const chosen =
    productId === ""
      ? undefined
      : (lookup.data?.items.find((p) => p.id === productId) ??
        results.data?.items.find((p) => p.id === productId));

  if (chosen) {
    return (
      <div
        className="glass flex items-center gap-3 rounded-[var(--radius-2xl)] p-3"
        data-chosen-product={chosen.id}
      >
        <ProductLine product={chosen} />
        <Button variant="ghost" size="sm" className="ms-auto" onClick={() => onChange("")}>
          {T.chooseAnother}
        </Button>
      </div>
    );
  }

  const items = results.data?.items;
  return (
    <div className="flex flex-col gap-3">
      <TextInput
        type="search"
        icon={<SearchIcon />}
        placeholder={T.productSearch}
        aria-label={T.productSearch}
        value={typed}
        onChange={(event) => setTyped(event.target.value)}
      />
      {!items && results.isPending ? (
        <div className="flex flex-col gap-2">
          {[0, 1, 2].map((i) => (
            <Skeleton key={i} className="h-14 w-full" />
          ))}
        </div>
      ) : !items || items.length === 0 ? (
        <p className="text-sm text-[var(--text-muted)]">{T.noProducts}</p>
      ) : (
        <ul className="flex max-h-[18rem] flex-col gap-1 overflow-y-auto" data-product-results="">
          {items.map((product) => (
            <li key={product.id}>
              <button
                type="button"
                onClick={() => onChange(product.id)}
                className="flex w-full items-center gap-3 rounded-[var(--radius-control)] p-2 hover:bg-white/5"
              >
                <ProductLine product={product} />
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
