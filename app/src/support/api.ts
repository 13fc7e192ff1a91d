import { z } from "zod/mini";
import {
  Attachment,
  AttachmentDataUrl,
  Diagnostics,
  SupportTopicList,
  SupportUnread,
  TicketDetail,
  TicketMessage,
  TicketPage,
} from "@mavlet/ui/contract";
import { command, nothing, orNull } from "../core/command";

export interface NewTicket {
  topicId: string;
  productId?: string | null;
  orderId?: string | null;
  subject: string;
  body: string;
  attachmentIds: string[];
  diagnostics: unknown;
}

export const supportApi = {
  getSupportTopics: command("api_support_topics", SupportTopicList),
  getSupportUnread: command("api_support_unread", SupportUnread),
  getTickets: command("api_get_tickets", TicketPage, (status: string, page: number, pageSize: number) => ({
    status,
    page,
    pageSize,
  })),
  getTicket: command("api_get_ticket", TicketDetail, (ticketId: string) => ({ ticketId })),
  createTicket: command("api_create_ticket", TicketDetail, (ticket: NewTicket) => ({
    args: {
      topicId: ticket.topicId,
      productId: orNull(ticket.productId),
      orderId: orNull(ticket.orderId),
      subject: ticket.subject,
      body: ticket.body,
      attachmentIds: ticket.attachmentIds,
      diagnostics: ticket.diagnostics,
    },
  })),
  replyTicket: command(
    "api_reply_ticket",
    TicketMessage,
    (ticketId: string, body: string, attachmentIds: string[]) => ({
      ticketId,
      body,
      attachmentIds,
    }),
  ),
  markTicketRead: command("api_mark_ticket_read", nothing, (ticketId: string) => ({ ticketId })),
  solveTicket: command("api_solve_ticket", TicketDetail, (ticketId: string) => ({ ticketId })),
  reopenTicket: command("api_reopen_ticket", TicketDetail, (ticketId: string) => ({ ticketId })),
  // null: the file dialog was cancelled, which is not a failure.
  pickSupportAttachment: command(
    "api_support_pick_attachment",
    z.nullable(Attachment),
    (ticketId?: string | null) => ({
      ticketId: orNull(ticketId),
    }),
  ),
  getSupportAttachmentData: command(
    "api_support_attachment_data",
    AttachmentDataUrl,
    (attachmentId: string, variant: string) => ({ attachmentId, variant }),
  ),
  // A cancelled save dialog answers {saved: false}; a null answer counts as not saved too.
  saveSupportAttachment: command(
    "api_support_save_attachment",
    { parse: (result) => Boolean((result as { saved?: unknown } | null)?.saved) },
    (attachmentId: string, filename: string) => ({ attachmentId, filename }),
  ),
  deleteSupportAttachment: command("api_support_delete_attachment", nothing, (attachmentId: string) => ({
    attachmentId,
  })),
  getSupportDiagnostics: command("api_support_diagnostics", Diagnostics),
};
