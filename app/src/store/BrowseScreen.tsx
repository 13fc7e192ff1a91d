import { useSearchParams } from "react-router";
import {
  EmptyState,
  KIND_NAMES,
  ProductCard,
  StoreIcon,
  formatNumber,
  platformLabel,
  termLabel,
  type TermKind,
} from "@mavlet/ui";
import type { CatalogQuery } from "./api";
import { CatalogHeader, SkeletonCards } from "./catalogParts";
import { useCatalog, useCatalogFacets } from "./queries";
import { storeTexts as T } from "./texts";

const GRID = "grid grid-cols-2 gap-4 @min-[56rem]:grid-cols-3";
const ALL = {};

/** The catalogue query of one browse term: a platform is the product's category. */
function browseQuery(kind: TermKind, value: string): CatalogQuery {
  if (kind === "platform") return { category: value, pageSize: 100 };
  if (kind === "genre") return { genre: value, pageSize: 100 };
  return { tag: value, pageSize: 100 };
}

const kindOf = (param: string | null): TermKind =>
  param === "platform" || param === "genre" ? param : "tag";

/** Every product of one platform, genre or tag on one page. */
export function BrowseScreen() {
  const [params] = useSearchParams();
  const kind = kindOf(params.get("kind"));
  const value = params.get("value") ?? "";
  const catalog = useCatalog(browseQuery(kind, value));
  const facets = useCatalogFacets(ALL);
  const terms = kind === "platform" ? [] : kind === "genre" ? facets.data?.genres : facets.data?.tags;
  const label = kind === "platform" ? platformLabel(value) : termLabel(terms ?? [], value);
  const products = catalog.data?.items ?? [];

  let body;
  if (catalog.isError)
    body = <EmptyState icon={<StoreIcon />} title={T.browseError} description={T.tryLater} />;
  else if (!catalog.data) body = <SkeletonCards count={6} shape="aspect-video" className={GRID} />;
  else if (products.length === 0)
    body = <EmptyState icon={<StoreIcon />} title={T.browseEmpty} description={T.browseEmptyText} />;
  else
    body = (
      <div className={GRID}>
        {products.map((p, i) => (
          <ProductCard key={p.id} product={p} index={i} />
        ))}
      </div>
    );

  return (
    <section className="@container px-[var(--page-gutter)] py-6" data-screen="BrowseScreen">
      <CatalogHeader
        title={
          <>
            {KIND_NAMES[kind]}: <bdi>{label}</bdi>
          </>
        }
        line={
          T.browseLine(KIND_NAMES[kind]) +
          (products.length ? T.browseCount(formatNumber(products.length)) : "")
        }
      />
      {body}
    </section>
  );
}
