import type { SupportTopic, TicketDetail, TicketMessage, TicketSummary } from "@mavlet/ui/contract";
import type { BadgeTone } from "@mavlet/ui";
import { supportTexts as T } from "./texts";

/** Sizes of attachments, in the ASCII digits of file names and technical texts. */
export function formatAttachmentSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} بایت`;
  if (bytes < 1_048_576) return `${(bytes / 1024).toFixed(0)} کیلوبایت`;
  return `${(bytes / 1_048_576).toFixed(1)} مگابایت`;
}

export const STATUS_TONES: Record<TicketSummary["status"], BadgeTone> = {
  open: "primary",
  pending: "warning",
  solved: "success",
  closed: "neutral",
};

export interface MessageGroup {
  /** The UTC day of the group's messages, as the service writes it ("2024-03-01"). */
  day: string;
  /** The first message's time, which the group's heading shows as a Tehran date. */
  first: string;
  messages: TicketMessage[];
}

/**
 * Consecutive messages of one UTC day (the first ten characters of their time) form one group; the
 * heading of a group shows its first message's date in Tehran, so two groups may carry one heading.
 */
export function groupByDay(messages: TicketMessage[]): MessageGroup[] {
  const groups: MessageGroup[] = [];
  for (const message of messages) {
    const day = message.createdAt.slice(0, 10);
    const last = groups.at(-1);
    if (last && last.day === day) last.messages.push(message);
    else groups.push({ day, first: message.createdAt, messages: [message] });
  }
  return groups;
}

// Built on first use, not while the page starts: see the formatters of @mavlet/ui.
let clock: Intl.DateTimeFormat | undefined;
const clockFormat = () =>
  (clock ??= new Intl.DateTimeFormat("fa-IR", {
    hour: "2-digit",
    minute: "2-digit",
    hourCycle: "h23",
    timeZone: "Asia/Tehran",
  }));

/** Hour and minute in Tehran; nothing for a time that is not one. */
export function messageTime(value: string): string {
  const date = new Date(value);
  return Number.isNaN(date.getTime()) ? "" : clockFormat().format(date);
}

/** Who wrote a message: the support team, nobody for the system's own lines, or the user. */
export function authorLabel(role: TicketMessage["authorRole"], displayName: string | undefined): string {
  if (role === "admin") return T.supportTeam;
  if (role === "system") return "";
  return displayName?.trim() ? displayName : T.you;
}

/** The diagnostics worth showing, with their Persian labels: empty texts and nulls are left out. */
export function diagnosticsEntries(
  diagnostics: TicketDetail["diagnostics"] | Record<string, unknown>,
): Array<{ key: string; label: string; value: string }> {
  return Object.entries(diagnostics).flatMap(([key, value]) => {
    if (value === null || value === undefined || value === "") return [];
    const text = typeof value === "string" ? value : JSON.stringify(value);
    return [{ key, label: T.diagnosticsLabels[key] ?? key, value: text }];
  });
}

/** Pages of a list: at least one, so an empty list still reads "page 1 of 1". */
export const pageCount = (total: number, pageSize: number): number =>
  Math.max(1, Math.ceil(total / (pageSize || 1)));

const MIN_SUBJECT = 3;

/** A ticket may go out once its topic, the product the topic asks for and a real subject are given. */
export function ticketReady(topic: SupportTopic | undefined, productId: string, subject: string): boolean {
  if (!topic) return false;
  if (topic.requiresProduct && productId === "") return false;
  return subject.trim().length >= MIN_SUBJECT;
}

/** The ticket as a reply leaves it: the message at the end, the ticket back with the support team. */
export const withReply = (ticket: TicketDetail, message: TicketMessage): TicketDetail => ({
  ...ticket,
  messages: [...ticket.messages, message],
  status: "open",
  lastMessageAt: message.createdAt,
});
