import { z } from "zod";
import { itemsOf, loosePage, num } from "./shared";

export const SupportTopic = z.object({
  id: z.string(),
  label: z.string(),
  description: z.string().default(""),
  position: num(),
  requiresProduct: z.boolean(),
  requiresOrder: z.boolean(),
  active: z.boolean(),
  autoCloseDays: num().nullable().optional(),
});
export type SupportTopic = z.infer<typeof SupportTopic>;
export const SupportTopicList = itemsOf(SupportTopic);
export type SupportTopicList = z.infer<typeof SupportTopicList>;

export const SupportUnread = z.object({ tickets: num() });
export type SupportUnread = z.infer<typeof SupportUnread>;

export const Attachment = z.object({
  id: z.string(),
  kind: z.enum(["image", "text", "archive"]),
  filename: z.string(),
  contentType: z.string(),
  sizeBytes: num(),
  width: num().nullable(),
  height: num().nullable(),
  hasThumb: z.boolean(),
  createdAt: z.string(),
});
export type Attachment = z.infer<typeof Attachment>;

export const AttachmentDataUrl = z.object({ dataUrl: z.string() });
export type AttachmentDataUrl = z.infer<typeof AttachmentDataUrl>;

export const TicketSummary = z.object({
  id: z.string(),
  number: num(),
  topicId: z.string(),
  topicLabel: z.string(),
  subject: z.string(),
  status: z.enum(["open", "pending", "solved", "closed"]),
  priority: z.enum(["low", "normal", "high", "urgent"]),
  productId: z.string().nullable(),
  productTitle: z.string().nullable(),
  productTitleEn: z.string().nullable(),
  orderId: z.string().nullable(),
  lastMessagePreview: z.string().default(""),
  lastMessageAt: z.string(),
  unread: z.boolean(),
  createdAt: z.string(),
});
export type TicketSummary = z.infer<typeof TicketSummary>;

export const TicketMessage = z.object({
  id: z.string(),
  ticketId: z.string(),
  authorRole: z.enum(["user", "admin", "system"]),
  authorName: z.string().default(""),
  body: z.string(),
  internal: z.boolean().default(false),
  attachments: z.array(Attachment).default([]),
  createdAt: z.string(),
  editedAt: z.string().nullable().default(null),
});
export type TicketMessage = z.infer<typeof TicketMessage>;

export const TicketDetail = TicketSummary.extend({
  messages: z.array(TicketMessage),
  diagnostics: z.record(z.string(), z.unknown()).default({}),
  canReply: z.boolean(),
});
export type TicketDetail = z.infer<typeof TicketDetail>;

export const TicketPage = loosePage(TicketSummary);
export type TicketPage = z.infer<typeof TicketPage>;

export const Diagnostics = z.object({
  launcherVersion: z.string(),
  os: z.string(),
  arch: z.string(),
  webviewVersion: z.string().default(""),
});
export type Diagnostics = z.infer<typeof Diagnostics>;
