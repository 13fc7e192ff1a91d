import type { CSSProperties } from "react";
import { Link } from "react-router";
import { KIND_COLORS, KIND_NAMES, Skeleton, formatNumber, termKey, type TermKind } from "@mavlet/ui";
import type { CatalogFacets, Facet } from "@mavlet/ui/contract";
import { TERM_LISTS, orderTagTerms, storeHref, toggledTerm, type StoreQuery } from "./storeQuery";
import { storeTexts as T } from "./texts";

function FacetChip({ kind, term, query }: { kind: TermKind; term: Facet; query: StoreQuery }) {
  const key = termKey(term);
  const selected = query[TERM_LISTS[kind]].includes(key);
  return (
    <Link
      to={storeHref(query, { ...toggledTerm(query, kind, key), page: 1 })}
      className="facet-chip"
      aria-current={selected ? "true" : undefined}
      title={selected ? T.removeTerm(term.label) : T.filterTerm(term.label)}
      style={{ "--chip": term.color || KIND_COLORS[kind] } as CSSProperties}
    >
      <span className="truncate" dir="auto">
        {term.label}
      </span>
      <span className="facet-chip-count">{formatNumber(term.productCount)}</span>
    </Link>
  );
}

/** The store's filters: one chip per term, by platform, then genre, then tag. */
export function FacetRail({ query, facets }: { query: StoreQuery; facets: CatalogFacets | undefined }) {
  const groups: Array<[TermKind, Facet[]]> = facets
    ? [
        ["platform", facets.platforms],
        ["genre", facets.genres],
        ["tag", orderTagTerms(facets.tags, query.tags)],
      ]
    : [];
  const shown = groups.filter(([, terms]) => terms.length > 0);
  return (
    <aside aria-label={T.facetRail} className="flex min-w-0 flex-col gap-5" data-facet-rail="">
      {!facets && (
        <div className="facet-grid" aria-hidden="true">
          {Array.from({ length: 14 }, (_, i) => (
            <Skeleton key={i} className="h-8" />
          ))}
        </div>
      )}
      {facets && shown.length === 0 && <p className="text-sm text-[var(--text-muted)]">{T.noFacets}</p>}
      {shown.map(([kind, terms]) => (
        <section key={kind} className="flex flex-col gap-2">
          <h2 className="text-xs font-bold text-[var(--text-faint)]">{KIND_NAMES[kind]}</h2>
          <div className="facet-grid">
            {terms.map((term) => (
              <FacetChip key={termKey(term)} kind={kind} term={term} query={query} />
            ))}
          </div>
        </section>
      ))}
    </aside>
  );
}
