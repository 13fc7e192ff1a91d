import { Fragment, useState, type ReactNode } from "react";
import {
  ChevronDownIcon,
  cx,
  ExternalLink,
  formatDate,
  MarkdownView,
  toPersianDigits,
  usePlatform,
  type TermKind,
} from "@mavlet/ui";
import type { ProductDetail } from "@mavlet/ui/contract";
import { creditsDuration, type SectionId } from "./sections";
import { sectionElementId } from "./SectionGuide";
import { productTexts as T } from "./texts";

/** A section of the page that the guide can find and scroll to. */
export function Section({
  id,
  title,
  className,
  children,
}: {
  id: SectionId;
  title?: ReactNode;
  className?: string;
  children: ReactNode;
}) {
  return (
    <section
      id={sectionElementId(id)}
      aria-label={T.sections[id]}
      className={cx("flex scroll-mt-4 flex-col gap-3", className)}
    >
      {title && <h2 className="text-lg font-bold">{title}</h2>}
      {children}
    </section>
  );
}

/** A row of tabs over one panel; the first tab starts selected unless told otherwise. */
export function Tabs({
  tabs,
  initial = 0,
}: {
  tabs: ReadonlyArray<{ key: string; label: ReactNode; panel: ReactNode }>;
  initial?: number;
}) {
  const [selected, setSelected] = useState(initial);
  const current = tabs[Math.min(selected, tabs.length - 1)];
  if (!current) return null;
  return (
    <div className="flex flex-col gap-3">
      <div role="tablist" className="flex flex-wrap gap-2">
        {tabs.map((tab, i) => (
          <button
            key={tab.key}
            type="button"
            role="tab"
            aria-selected={tab === current}
            onClick={() => setSelected(i)}
            className={cx(
              "rounded-[var(--radius-control)] px-3 py-1.5 text-sm",
              tab === current
                ? "bg-[var(--primary)] text-[var(--primary-foreground)]"
                : "glass-inset text-[var(--text-muted)] hover:text-[var(--text)]",
            )}
          >
            {tab.label}
          </button>
        ))}
      </div>
      <div role="tabpanel">{current.panel}</div>
    </div>
  );
}

/**
 * Collapsible items of which only one is open at a time; clicking the open one closes it.
 * The open one is React's to decide, so the native toggle of each summary is taken over.
 */
export function Accordion({
  items,
  initial = null,
}: {
  /** `before` is drawn above its item: a heading that starts a group of the same list. */
  items: ReadonlyArray<{ key: string; summary: ReactNode; body: ReactNode; before?: ReactNode }>;
  initial?: number | null;
}) {
  const [open, setOpen] = useState<number | null>(initial);
  return (
    <div className="flex flex-col gap-2">
      {items.map((item, i) => (
        <Fragment key={item.key}>
          {item.before}
          <details
            open={open === i}
            className="details-reveal group glass-inset rounded-[var(--radius-control)]"
          >
            <summary
              className="flex list-none items-center justify-between gap-2 px-3 py-2 text-sm font-semibold"
              onClick={(event) => {
                event.preventDefault();
                setOpen(open === i ? null : i);
              }}
            >
              {item.summary}
              <ChevronDownIcon className="size-4 shrink-0 transition-transform group-open:rotate-180" />
            </summary>
            <div className="px-3 pb-3 text-sm">{item.body}</div>
          </details>
        </Fragment>
      ))}
    </div>
  );
}

export function DetailsTabs({ product }: { product: ProductDetail }) {
  const tabs = (["longDescription", "gameIntro", "storySummary"] as const)
    .filter((key) => product[key].trim() !== "")
    .map((key) => ({ key, label: T.tabs[key], panel: <MarkdownView source={product[key]} zoomable /> }));
  if (tabs.length === 0) return null;
  return (
    <Section id="details" title={T.sections.details}>
      <Tabs tabs={tabs} />
    </Section>
  );
}

export function GenresAndTags({ product }: { product: ProductDetail }) {
  const { Link, routes } = usePlatform();
  if (product.genres.length === 0 && product.tags.length === 0) return null;
  const group = (kind: TermKind, label: string, items: string[]) =>
    items.length > 0 && (
      <div className="flex flex-col gap-2">
        <h3 className="text-sm text-[var(--text-muted)]">{label}</h3>
        <div className="flex flex-wrap gap-2">
          {items.map((item) => (
            <Link
              key={item}
              to={routes.browseTerm(kind, item)}
              title={T.browseTerm(item)}
              className="glass-inset rounded-[var(--radius-chip)] px-2.5 py-1 text-sm hover:border-[var(--primary)]"
            >
              {item}
            </Link>
          ))}
        </div>
      </div>
    );
  return (
    <Section id="genres" title={T.sections.genres}>
      {group("genre", T.genresGroup, product.genres)}
      {group("tag", T.tagsGroup, product.tags)}
    </Section>
  );
}

function PanelHead({ eyebrow, title }: { eyebrow: string; title: string }) {
  return (
    <div>
      <p className="text-xs font-semibold text-[var(--accent)]">{eyebrow}</p>
      <h3 className="text-base font-bold">{title}</h3>
    </div>
  );
}

/** Who made the translation and what changed in it, side by side on wide layouts. */
export function TeamSection({ product }: { product: ProductDetail }) {
  const entries = product.changelog.filter((c) => c.date !== "");
  const credits = product.credits;
  if (credits.length === 0 && entries.length === 0) return null;
  const both = credits.length > 0 && entries.length > 0;
  return (
    <Section id="team" className={cx("grid gap-4", both && "xl:grid-cols-2")}>
      {credits.length > 0 && (
        <div className="glass flex flex-col gap-3 rounded-[var(--radius-3xl)] p-4" data-credits="">
          <PanelHead eyebrow={T.creditsEyebrow} title={T.creditsTitle} />
          <dl className="flex flex-col gap-2">
            {credits.map((credit) => (
              <div key={credit.role} className="flex items-center gap-3 text-sm">
                <dt className="w-28 shrink-0 text-[var(--text-muted)]">{credit.role}</dt>
                <dd
                  className="credits-marquee min-w-0 flex-1"
                  style={
                    {
                      "--credits-marquee-duration": `${creditsDuration(credit.names)}s`,
                    } as React.CSSProperties
                  }
                >
                  <span className="credits-marquee-run">{credit.names.join("، ")}</span>
                </dd>
              </div>
            ))}
          </dl>
        </div>
      )}
      {entries.length > 0 && (
        <div className={cx("relative", both && "min-h-40")} data-changelog="">
          <div
            className={cx(
              "glass flex flex-col gap-3 overflow-y-auto rounded-[var(--radius-3xl)] p-4",
              both && "max-h-[26rem] xl:absolute xl:inset-0 xl:max-h-none",
            )}
          >
            <PanelHead eyebrow={T.changelogEyebrow} title={T.changelogTitle} />
            <Accordion
              initial={0}
              items={entries.map((entry, i) => ({
                key: `${entry.date}-${i}`,
                summary: formatDate(entry.date),
                body: (
                  <ul className="list-inside list-disc text-[var(--text-muted)]">
                    {entry.changes.map((change, j) => (
                      <li key={j}>{change}</li>
                    ))}
                  </ul>
                ),
              }))}
            />
          </div>
        </div>
      )}
    </Section>
  );
}

export function EditionsSection({ product }: { product: ProductDetail }) {
  const recommended = product.editions.findIndex((e) => e.recommended);
  return (
    <Section id="editions" title={T.editionsTitle}>
      {product.compatibilityNotes !== "" && <MarkdownView source={product.compatibilityNotes} />}
      <Tabs
        initial={Math.max(0, recommended)}
        tabs={product.editions.map((edition) => ({
          key: edition.id,
          label: (
            <>
              {edition.label}
              {edition.recommended && <span className="ms-1.5 text-xs opacity-80">{T.recommended}</span>}
            </>
          ),
          panel: (
            <div className="glass-inset flex flex-col gap-2 rounded-[var(--radius-2xl)] p-3 text-sm">
              {edition.version !== "" && <p>{T.editionVersion + toPersianDigits(edition.version)}</p>}
              {edition.notes !== "" && <MarkdownView source={edition.notes} />}
              {edition.downloadUrl && (
                <ExternalLink href={edition.downloadUrl} className="text-[var(--primary)] hover:underline">
                  {T.editionDownload(edition.label)}
                </ExternalLink>
              )}
            </div>
          ),
        }))}
      />
    </Section>
  );
}
