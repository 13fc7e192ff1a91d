import { z } from "zod/mini";
import {
  Image,
  Money,
  RatingSummary,
  Seo,
  Video,
  isAbsoluteUrl,
  itemsOf,
  nonNegInt,
  positiveInt,
  strictPage,
} from "./shared";

export const Product = z.object({
  id: z.string(),
  slug: z.string(),
  gameId: z.string(),
  title: z.string(),
  titleEn: z.string(),
  coverColor: z.string(),
  poster: z.nullable(Image),
  banner: z.nullable(Image),
  thumb: z.nullable(Image),
  logo: z.nullable(Image),
  price: Money,
  regularPrice: Money,
  category: z.string(),
  categoryLabel: z._default(z.string(), ""),
  tags: z.array(z.string()),
  genres: z.array(z.string()),
  badge: z.nullable(z.enum(["new", "bestseller", "updated"])),
  comingSoon: z.boolean(),
  preOrder: z.boolean(),
  testRelease: z.boolean(),
  supporterRelease: z._default(z.boolean(), false),
  supporterPrice: z._default(z.nullable(Money), null),
  published: z._default(z.boolean(), true),
  releasedAt: z.nullable(z.string()),
  lastUpdatedAt: z.nullable(z.string()),
});
export type Product = z.infer<typeof Product>;

export const Edition = z.object({
  id: z.string(),
  label: z.string(),
  version: z.string(),
  notes: z.string(),
  downloadUrl: z.nullable(z.string().check(z.refine(isAbsoluteUrl, "expected an absolute URL"))),
  recommended: z.boolean(),
});

export const Credit = z.object({ role: z.string().check(z.minLength(1)), names: z.array(z.string()) });
export const ChangelogEntry = z.object({ date: z.string(), changes: z.array(z.string()) });

export const ProductPlatform = z.object({
  productId: z.string(),
  slug: z.string(),
  category: z.string(),
  categoryLabel: z._default(z.string(), ""),
  price: Money,
  regularPrice: Money,
});

export const ProductDetail = z.extend(Product, {
  longDescription: z.string(),
  storySummary: z.string(),
  gameIntro: z.string(),
  screenshots: z.array(Image),
  videos: z.array(Video),
  compatibilityNotes: z.string(),
  editions: z.array(Edition),
  credits: z.array(Credit),
  changelog: z.array(ChangelogEntry),
  platforms: z.array(ProductPlatform),
  rating: RatingSummary,
  gameRating: RatingSummary,
  myRating: z.nullable(z.int().check(z.gte(1), z.lte(5))),
  updatedAt: z.string(),
  testerEmails: z.array(z.string()),
  seo: z.optional(Seo),
});
export type ProductDetail = z.infer<typeof ProductDetail>;

export const CatalogPage = strictPage(Product);
export type CatalogPage = z.infer<typeof CatalogPage>;

export const Facet = z.object({
  value: z.string(),
  label: z.string(),
  slug: z.string(),
  color: z.string(),
  productCount: nonNegInt(),
});
export type Facet = z.infer<typeof Facet>;
export const CatalogFacets = z.object({
  genres: z.array(Facet),
  tags: z.array(Facet),
  platforms: z.array(Facet),
});
export type CatalogFacets = z.infer<typeof CatalogFacets>;

export const Collection = z.object({
  id: z.string(),
  title: z.string(),
  discountPercent: z.int().check(z.gte(0), z.lte(90)),
  discountAmount: nonNegInt(),
  position: nonNegInt(),
  products: z.array(Product),
});
export type Collection = z.infer<typeof Collection>;
export const CollectionList = itemsOf(Collection);

export const Genre = z.object({ label: z.string(), slug: z.string(), productCount: nonNegInt() });
export type Genre = z.infer<typeof Genre>;
export const GenreList = itemsOf(Genre);

export const TimelineMoment = z.object({
  productId: z.string(),
  date: z.string(),
  kind: z.enum(["release", "update"]),
  changes: z.array(z.string()),
});
export const TimelinePage = z.object({
  moments: z.array(TimelineMoment),
  products: z.array(Product),
  page: positiveInt(),
  pageSize: positiveInt(),
  total: nonNegInt(),
});
export type TimelinePage = z.infer<typeof TimelinePage>;

export const HeroProductRef = z.object({
  id: z.string(),
  slug: z.string(),
  category: z.string(),
  canonicalPath: z.string(),
});
export const HeroButton = z.object({
  label: z.string(),
  variant: z.enum(["primary", "secondary"]),
  href: z.string(),
  product: z.nullable(HeroProductRef),
});
export const HeroSlide = z.object({
  id: z.string(),
  title: z.string(),
  eyebrow: z.string(),
  description: z.string(),
  image: z.nullable(Image),
  logo: z.nullable(Image),
  color: z.string(),
  buttons: z.array(HeroButton),
});
export type HeroSlide = z.infer<typeof HeroSlide>;
export const HeroSlideList = itemsOf(HeroSlide);

export const Announcement = z.object({
  id: z.string(),
  title: z.string(),
  body: z.string(),
  popup: z.boolean(),
  imageUrl: z.string(),
  buttonLabel: z.string(),
  buttonHref: z.string(),
  published: z.boolean(),
  publishedAt: z.string(),
  updatedAt: z.string(),
});
export type Announcement = z.infer<typeof Announcement>;
export const AnnouncementList = itemsOf(Announcement);

export const MarkdownPage = z.object({ body: z.string(), updatedAt: z.string() });
export type MarkdownPage = z.infer<typeof MarkdownPage>;
