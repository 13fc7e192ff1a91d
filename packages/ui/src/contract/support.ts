import { z } from "zod/mini";
import { itemsOf, loosePage, num } from "./shared";

export const SupportTopic = z.object({
  id: z.string(),
  label: z.string(),
  description: z._default(z.string(), ""),
  position: num(),
  requiresProduct: z.boolean(),
  requiresOrder: z.boolean(),
  active: z.boolean(),
  autoCloseDays: z.optional(z.nullable(num())),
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
  width: z.nullable(num()),
  height: z.nullable(num()),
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
  productId: z.nullable(z.string()),
  productTitle: z.nullable(z.string()),
  productTitleEn: z.nullable(z.string()),
  orderId: z.nullable(z.string()),
  lastMessagePreview: z._default(z.string(), ""),
  lastMessageAt: z.string(),
  unread: z.boolean(),
  createdAt: z.string(),
});
export type TicketSummary = z.infer<typeof TicketSummary>;

export const TicketMessage = z.object({
  id: z.string(),
  ticketId: z.string(),
  authorRole: z.enum(["user", "admin", "system"]),
  authorName: z._default(z.string(), ""),
  body: z.string(),
  internal: z._default(z.boolean(), false),
  attachments: z._default(z.array(Attachment), []),
  createdAt: z.string(),
  editedAt: z._default(z.nullable(z.string()), null),
});
export type TicketMessage = z.infer<typeof TicketMessage>;

export const TicketDetail = z.extend(TicketSummary, {
  messages: z.array(TicketMessage),
  diagnostics: z._default(z.record(z.string(), z.unknown()), {}),
  canReply: z.boolean(),
});
export type TicketDetail = z.infer<typeof TicketDetail>;

export const TicketPage = loosePage(TicketSummary);
export type TicketPage = z.infer<typeof TicketPage>;

export const Diagnostics = z.object({
  launcherVersion: z.string(),
  os: z.string(),
  arch: z.string(),
  webviewVersion: z._default(z.string(), ""),
});
export type Diagnostics = z.infer<typeof Diagnostics>;
