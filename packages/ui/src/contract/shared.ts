import { z } from "zod/mini";

/** A finite number: the service never sends NaN or infinities, and a screen must never show one. */
export const num = () => z.number();
export const int = () => z.int();
export const nonNegInt = () => z.int().check(z.gte(0));
export const positiveInt = () => z.int().check(z.gte(1));

/** Whole toman; the service knows no other currency. */
export const Money = z.object({
  amount: nonNegInt(),
  currency: z.literal("IRT"),
});
export type Money = z.infer<typeof Money>;

export const ImageSource = z.object({
  type: z.enum(["image/avif", "image/webp"]),
  srcset: z.string(),
});

export const Image = z.object({
  id: z.string(),
  width: nonNegInt(),
  height: nonNegInt(),
  color: z.optional(z.string()),
  alt: z.string(),
  src: z.string(),
  sources: z.array(ImageSource),
});
export type Image = z.infer<typeof Image>;

export const Video = z.object({
  id: z.string(),
  title: z.string(),
  aparatUrl: z.nullable(z.string()),
  youtubeUrl: z.nullable(z.string()),
  directUrl: z.nullable(z.string()),
});
export type Video = z.infer<typeof Video>;

export const RatingSummary = z.object({
  average: num(),
  count: int(),
  verifiedCount: int(),
  distribution: z.array(int()).check(z.length(5)),
  ratingEligible: z.boolean(),
});
export type RatingSummary = z.infer<typeof RatingSummary>;

const SeoText = z.object({ metaTitle: z.string(), metaDescription: z.string() });
export const Seo = z.object({ fa: SeoText, en: SeoText });

/** A paged list whose counters the service guarantees to be sane (1-based page, positive size). */
export function strictPage<T extends z.ZodMiniType>(item: T) {
  return z.object({
    items: z.array(item),
    page: positiveInt(),
    pageSize: positiveInt(),
    total: nonNegInt(),
  });
}

/** A paged list whose counters are only known to be numbers. */
export function loosePage<T extends z.ZodMiniType>(item: T) {
  return z.object({
    items: z.array(item),
    total: num(),
    page: num(),
    pageSize: num(),
  });
}

export function itemsOf<T extends z.ZodMiniType>(item: T) {
  return z.object({ items: z.array(item) });
}

/** True for a text that the platform's URL parser accepts as an absolute address. */
export function isAbsoluteUrl(value: string): boolean {
  try {
    new URL(value);
    return true;
  } catch {
    return false;
  }
}

/**
 * The codes the service writes into its error body. The interface compares only three of them and
 * otherwise shows the service's message, so this list documents rather than validates.
 */
export const SERVICE_ERROR_CODES = [
  "VALIDATION_FAILED",
  "AUTH_INVALID",
  "AUTH_REFRESH_FAILED",
  "MFA_INVALID",
  "MFA_REQUIRED",
  "INSUFFICIENT_FUNDS",
  "PAYMENT_FAILED",
  "ENTITLEMENT_DENIED",
  "FORBIDDEN",
  "ACCOUNT_BANNED",
  "ACCOUNT_LOCKED",
  "EMAIL_NOT_VERIFIED",
  "NOT_FOUND",
  "EMAIL_TAKEN",
  "ALREADY_OWNED",
  "ALREADY_CLAIMED",
  "ALREADY_RATED",
  "TICKET_CLOSED",
  "RATE_LIMITED",
  "UPSTREAM_ERROR",
  "INTERNAL",
  "REQUEST_NOT_ELIGIBLE",
  "REQUEST_QUOTA_FULL",
  "REQUEST_GAME_REJECTED",
  "POLL_NOT_ELIGIBLE",
  "POLL_CLOSED",
  "POLL_VOTES_SPENT",
] as const;
export type ServiceErrorCode = (typeof SERVICE_ERROR_CODES)[number];
