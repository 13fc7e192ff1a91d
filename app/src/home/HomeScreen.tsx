import { useEffect } from "react";
import { LazyMotion, domAnimation, m } from "motion/react";
import { Button, CategoryRibbon, EmptyState, Skeleton, StoreIcon, useScrollContainer } from "@mavlet/ui";
import { useCatalog, useCatalogFacets, useTimeline } from "../store/queries";
import { CollectionsSection } from "./CollectionsSection";
import { ExploreWall } from "./ExploreWall";
import { FreePicks } from "./FreePicks";
import { HeroCarousel } from "./HeroCarousel";
import { NewestSection } from "./NewestSection";
import { Parallax } from "./Parallax";
import { PlayPicker } from "./PlayPicker";
import { PopularRail } from "./PopularRail";
import { ViewSection } from "./SectionHeader";
import { useHeroSlides } from "./queries";
import { snapScroll } from "./snapScroll";
import { SpotlightSplit } from "./SpotlightSplit";
import { homeTexts as T } from "./texts";
import { TimelineTeaser } from "./TimelineTeaser";
import "./home.css";

const ALL = { pageSize: 100 };
const BESTSELLERS = { sort: "bestselling", pageSize: 8 };
const NO_FILTER = {};
const ENTER = { type: "spring", stiffness: 120, damping: 18, mass: 1 } as const;
const reducedMotion = () => matchMedia("(prefers-reduced-motion: reduce)").matches;

function HomeSkeleton() {
  return (
    <div
      className="grid gap-4 @min-[36rem]:grid-cols-2 @min-[56rem]:grid-cols-3"
      aria-hidden="true"
      data-skeletons=""
    >
      {Array.from({ length: 6 }, (_, i) => (
        <div key={i} className="glass flex flex-col gap-3 rounded-[var(--radius-3xl)] p-3">
          <Skeleton className="aspect-[16/10] w-full rounded-[var(--radius-2xl)]" />
          <Skeleton className="h-4 w-3/4" />
          <Skeleton className="h-3 w-1/2" />
          <div className="flex gap-2">
            <Skeleton className="h-5 w-14" />
            <Skeleton className="h-5 w-14" />
          </div>
          <div className="flex justify-between">
            <Skeleton className="h-6 w-20" />
            <Skeleton className="size-9 rounded-full" />
          </div>
        </div>
      ))}
    </div>
  );
}

/** The store front the launcher opens on: one long page of sections that the scroll settles onto. */
export function HomeScreen() {
  const container = useScrollContainer();
  const slides = useHeroSlides();
  const catalog = useCatalog(ALL);
  const bestsellers = useCatalog(BESTSELLERS);
  const facets = useCatalogFacets(NO_FILTER);
  const timeline = useTimeline(NO_FILTER);
  const products = catalog.data?.items ?? [];

  useEffect(() => {
    const el = container?.current;
    return el ? snapScroll(el, reducedMotion) : undefined;
  }, [container]);

  let body;
  if (catalog.isError) {
    body = (
      <EmptyState
        icon={<StoreIcon />}
        title={T.loadError}
        description={T.loadErrorText}
        action={<Button onClick={() => void catalog.refetch()}>{T.retry}</Button>}
      />
    );
  } else if (products.length > 0) {
    body = (
      <>
        {facets.data && <CategoryRibbon facets={facets.data} className="mb-10" />}
        <NewestSection products={products} />
        <PopularRail products={bestsellers.data?.items ?? []} />
        <SpotlightSplit products={products} />
        <CollectionsSection />
        <ViewSection name="picker">
          <PlayPicker products={products} allHref="/store" />
        </ViewSection>
        <ExploreWall products={products} />
        <FreePicks products={products} />
        <TimelineTeaser page={timeline.data} products={products} />
      </>
    );
  } else if (catalog.isPending || catalog.isFetching) {
    body = <HomeSkeleton />;
  } else {
    body = <EmptyState icon={<StoreIcon />} title={T.empty} description={T.emptyText} />;
  }

  return (
    <LazyMotion features={domAnimation}>
      <div className="@container relative mx-auto max-w-[72rem] px-8 py-6" data-screen="HomeScreen">
        <h1 className="sr-only">{T.title}</h1>
        <Parallax />
        {slides.data && slides.data.length > 0 && (
          <m.div initial={{ y: 28, opacity: 0 }} animate={{ y: 0, opacity: 1 }} transition={ENTER}>
            <HeroCarousel slides={slides.data} />
          </m.div>
        )}
        {body}
      </div>
    </LazyMotion>
  );
}
