import type { CSSProperties } from "react";
import type { CatalogFacets, Facet } from "../contract/catalog";
import { driftSteps } from "../motion/presets";
import { usePlatform } from "../platform/PlatformProvider";
import { FALLBACK_GLYPHS, GENRE_ICONS } from "./genreIcons";
import { fnv1a, KIND_COLORS, KIND_NAMES, termKey, termStyle, type TermKind } from "./taxonomy";

export interface RibbonTerm {
  kind: TermKind;
  term: Facet;
}

/** A row scrolls by itself only from this many tiles; shorter rows stand still. */
const MOVING_FROM = 10;
/** From this many terms the ribbon runs in two rows, the second the other way. */
const TWO_ROWS_FROM = 20;
const SECONDS_PER_TILE = 2.6;
const SYMBOL = "mvt-cat-";

/** The sprite symbol a term draws: its genre's icon, else a generic glyph picked by its label. */
function symbolOf(term: Facet, kind: TermKind): { id: string; color: string } {
  const style = termStyle(term, KIND_COLORS[kind]);
  const id = style.iconKey ?? `glyph-${fnv1a(term.label) % FALLBACK_GLYPHS.length}`;
  return { id, color: style.color };
}

const pathOf = (id: string) =>
  id.startsWith("glyph-") ? FALLBACK_GLYPHS[Number(id.slice(6))]! : GENRE_ICONS[id]!;

/** One hidden sprite with a symbol per icon in use; every tile refers to its symbol by id. */
export function CategorySprite({ ids }: { ids: readonly string[] }) {
  return (
    <svg aria-hidden="true" width="0" height="0" className="absolute">
      {ids.map((id) => (
        <symbol key={id} id={SYMBOL + id} viewBox="0 0 512 512">
          <path
            d={pathOf(id)}
            transform="scale(21.333)"
            fill="none"
            stroke="currentColor"
            strokeWidth={1.8}
            strokeLinecap="round"
            strokeLinejoin="round"
          />
        </symbol>
      ))}
    </svg>
  );
}

export function CategoryTile({ kind, term, copy = false }: RibbonTerm & { copy?: boolean }) {
  const { Link, routes } = usePlatform();
  const { id, color } = symbolOf(term, kind);
  return (
    <Link
      to={routes.browseTerm(kind, termKey(term))}
      title={`${KIND_NAMES[kind]}: ${term.label}`}
      className="cat-tile"
      style={{ "--cat": color } as CSSProperties}
      {...(copy ? { tabIndex: -1 } : {})}
    >
      <svg aria-hidden="true" className="cat-tile-icon">
        <use href={`#${SYMBOL}${id}`} />
      </svg>
      <span dir="auto" className="cat-tile-label">
        {term.label}
      </span>
    </Link>
  );
}

/** One row of tiles; ten or more run endlessly (twice over, the copy hidden), fewer stand still. */
export function CategoryStrip({ terms, reverse = false }: { terms: RibbonTerm[]; reverse?: boolean }) {
  const moving = terms.length >= MOVING_FROM;
  const seconds = terms.length * SECONDS_PER_TILE;
  const tiles = (copy: boolean) =>
    terms.map((t) => <CategoryTile key={`${t.kind}:${termKey(t.term)}`} {...t} copy={copy} />);
  return (
    <div
      className="cat-strip"
      data-reverse={reverse ? "" : undefined}
      data-static={moving ? undefined : ""}
      style={
        {
          "--marquee-duration": `${seconds}s`,
          ...driftSteps(seconds),
        } as CSSProperties
      }
    >
      <div className="cat-strip-track">
        <div className="cat-strip-run">{tiles(false)}</div>
        {moving && (
          <div className="cat-strip-run cat-strip-dupe" aria-hidden="true">
            {tiles(true)}
          </div>
        )}
      </div>
    </div>
  );
}

/** The genres and then the tags of the facets as tiles, in one row or, from twenty, in two. */
export function CategoryRibbon({ facets, className }: { facets: CatalogFacets; className?: string }) {
  const terms: RibbonTerm[] = [
    ...facets.genres.map((term) => ({ kind: "genre" as const, term })),
    ...facets.tags.map((term) => ({ kind: "tag" as const, term })),
  ];
  if (terms.length === 0) return null;
  const rows =
    terms.length >= TWO_ROWS_FROM
      ? [terms.slice(0, Math.ceil(terms.length / 2)), terms.slice(Math.ceil(terms.length / 2))]
      : [terms];
  const ids = [...new Set(terms.map((t) => symbolOf(t.term, t.kind).id))];
  return (
    <section className={className} data-category-ribbon="">
      <CategorySprite ids={ids} />
      <div className="flex flex-col gap-3">
        {rows.map((row, i) => (
          <CategoryStrip key={i} terms={row} reverse={i === 1} />
        ))}
      </div>
    </section>
  );
}
