import { z } from "zod/mini";
import { nonNegInt } from "./shared";

export const UpdateCheckResult = z.object({
  available: z.boolean(),
  currentVersion: z.string(),
  version: z._default(z.nullable(z.string()), null),
  notes: z._default(z.nullable(z.string()), null),
  pubDate: z._default(z.nullable(z.string()), null),
  /** Why this launcher cannot install an update itself (null: it can). */
  installBlocked: z._default(z.nullable(z.enum(["package-manager", "not-writable"])), null),
});
export type UpdateCheckResult = z.infer<typeof UpdateCheckResult>;

export const UpdateProgress = z.object({
  phase: z.enum(["downloading", "installing", "done", "error"]),
  downloadedBytes: nonNegInt(),
  totalBytes: z._default(z.nullable(nonNegInt()), null),
  message: z._default(z.nullable(z.string()), null),
});
export type UpdateProgress = z.infer<typeof UpdateProgress>;
