import { z } from "zod";
import { nonNegInt } from "./shared";

export const UpdateCheckResult = z.object({
  available: z.boolean(),
  currentVersion: z.string(),
  version: z.string().nullable().default(null),
  notes: z.string().nullable().default(null),
  pubDate: z.string().nullable().default(null),
});
export type UpdateCheckResult = z.infer<typeof UpdateCheckResult>;

export const UpdateProgress = z.object({
  phase: z.enum(["downloading", "installing", "done", "error"]),
  downloadedBytes: nonNegInt(),
  totalBytes: nonNegInt().nullable().default(null),
  message: z.string().nullable().default(null),
});
export type UpdateProgress = z.infer<typeof UpdateProgress>;
