import { z } from "zod/mini";
import { Product } from "./catalog";
import { nonNegInt, num, int } from "./shared";

export const InstallBlockedReason = z.enum(["platform", "unreleased", "legacy"]);
export type InstallBlockedReason = z.infer<typeof InstallBlockedReason>;

export const Entitlement = z.object({
  productId: z.string(),
  owned: z.boolean(),
  purchasedAt: z.nullable(z.string()),
});
export type Entitlement = z.infer<typeof Entitlement>;

export const EntitlementDetail = z.extend(Entitlement, {
  installable: z._default(z.boolean(), false),
  installBlockedReason: z._default(z.nullable(InstallBlockedReason), null),
  freeInstall: z._default(z.boolean(), false),
});
export type EntitlementDetail = z.infer<typeof EntitlementDetail>;

export const LibraryEntry = z.extend(Product, {
  installedVersion: z.nullable(z.string()),
  installable: z.boolean(),
  installBlockedReason: z.nullable(InstallBlockedReason),
});
export type LibraryEntry = z.infer<typeof LibraryEntry>;

export const DownloadLink = z.object({
  id: z.string(),
  label: z.string(),
  url: z.string(),
  kind: z.enum(["installer", "mirror", "patch", "other"]),
  sizeBytes: z.nullable(num()),
  note: z.string(),
  position: num(),
  published: z._default(z.boolean(), true),
});
export type DownloadLink = z.infer<typeof DownloadLink>;

export const InstallGuide = z.object({
  platform: z.string(),
  label: z.string(),
  installBody: z.string(),
  uninstallBody: z.string(),
  faqs: z.array(z.object({ question: z.string(), answerMd: z.string() })),
  updatedAt: z.string(),
});
export type InstallGuide = z.infer<typeof InstallGuide>;

export const DetectResult = z.object({
  productId: z.string(),
  version: z.string(),
  component: z.nullable(z.string()),
  totalSizeBytes: nonNegInt(),
});
export type DetectResult = z.infer<typeof DetectResult>;

export const InstallRecord = z.object({
  productId: z.string(),
  version: z.string(),
  component: z._default(z.nullable(z.string()), null),
  gameDir: z.string(),
  files: z.array(z.string()),
  backedUp: z.array(z.string()),
  installedAtUnix: int(),
});
export type InstallRecord = z.infer<typeof InstallRecord>;
export const InstallRecordList = z.array(InstallRecord);

export const DownloadProgress = z.object({
  downloadId: z.string(),
  productId: z.string(),
  version: z.string(),
  state: z.enum(["running", "paused", "verifying", "done", "cancelled", "error"]),
  downloadedBytes: nonNegInt(),
  totalBytes: nonNegInt(),
  error: z.nullable(z.string()),
});
export type DownloadProgress = z.infer<typeof DownloadProgress>;

export const InstallProgress = z.object({
  productId: z.string(),
  version: z.string(),
  state: z.enum(["verifying", "backing_up", "installing", "reverting", "done", "reverted", "error"]),
  processedFiles: nonNegInt(),
  totalFiles: nonNegInt(),
  error: z.nullable(z.string()),
});
export type InstallProgress = z.infer<typeof InstallProgress>;
