import type { z } from "zod";
import * as C from "@mavlet/ui/contract";
import { invokeCommand, type InvokeFn } from "./invoke";

export interface CatalogQuery {
  search?: string;
  category?: string;
  price?: string;
  sort?: string;
  genre?: string | string[];
  tag?: string | string[];
  platform?: string | string[];
  page?: number;
  pageSize?: number;
}

export interface TimelineQuery {
  kind?: string;
  page?: number;
  pageSize?: number;
}

export interface PollOptions {
  roundId?: string | null;
  query?: string | null;
  mine?: boolean | null;
  top?: boolean | null;
  sort?: string | null;
  seed?: string | null;
  page?: number | null;
}

export interface NewTicket {
  topicId: string;
  productId?: string | null;
  orderId?: string | null;
  subject: string;
  body: string;
  attachmentIds: string[];
  diagnostics: unknown;
}

/** Absent and null both travel as null; an empty text is a value and travels as it is. */
const orNull = <T>(value: T | null | undefined): T | null => value ?? null;

function itemsCheck<T extends z.ZodType>(word: string, schema: T) {
  const list = schema.array();
  return (result: unknown): z.infer<T>[] => {
    const items = (result as { items?: unknown } | null | undefined)?.items;
    if (!Array.isArray(items)) {
      throw new Error(`${word}: unexpected response shape (missing "items" array)`);
    }
    return list.parse(items);
  };
}

/** One method per command of the core; every result is checked against its contract before use. */
export function createCommandClient(invoke: InvokeFn) {
  const validate =
    <T extends z.ZodType>(schema: T) =>
    async (name: string, args: Record<string, unknown> = {}): Promise<z.infer<T>> =>
      schema.parse(await invoke(name, args));
  const items =
    <T extends z.ZodType<{ items: unknown[] }>>(schema: T) =>
    async (name: string): Promise<z.infer<T>["items"]> =>
      schema.parse(await invoke(name, {})).items;
  const asIs = (name: string, args: Record<string, unknown> = {}) => invoke<unknown>(name, args);
  const nothing = async (name: string, args: Record<string, unknown>): Promise<void> => {
    await invoke(name, args);
  };

  return {
    getCatalog: (query: CatalogQuery = {}) => validate(C.CatalogPage)("api_get_catalog", { query }),
    getCatalogFacets: (query: CatalogQuery = {}) =>
      validate(C.CatalogFacets)("api_get_catalog_facets", { query }),
    getProduct: (productId: string) => validate(C.ProductDetail)("api_get_product", { productId }),
    getCollections: () => items(C.CollectionList)("api_get_collections"),
    getHeroSlides: () => items(C.HeroSlideList)("api_get_hero_slides"),
    getGenres: () => items(C.GenreList)("api_get_genres"),
    getTimeline: (query: TimelineQuery = {}) => validate(C.TimelinePage)("api_get_timeline", { query }),

    getWallet: () => validate(C.Wallet)("api_get_wallet"),
    getWalletTransactions: (page: number = 1) =>
      validate(C.WalletTransactionPage)("api_get_wallet_transactions", { page }),
    getWalletTransaction: (txnId: string) =>
      validate(C.WalletTransactionDetail)("api_get_wallet_transaction", { txnId }),
    donate: (amount: number) => validate(C.DonationResult)("api_donate", { amount }),
    getPaymentCode: () => validate(C.PaymentCode)("api_get_payment_code"),
    purchase: (productIds: string[], discountCode?: string | null) =>
      validate(C.PurchaseResult)("api_purchase", {
        productIds,
        // A fresh key per call: two clicks are two orders; only the core's own resend reuses one.
        idempotencyKey: crypto.randomUUID(),
        discountCode: orNull(discountCode),
      }),
    previewDiscount: (productIds: string[], code: string) =>
      validate(C.DiscountPreview)("api_preview_discount", { productIds, code }),

    getLibrary: async () => itemsCheck("library", C.LibraryEntry)(await invoke("api_get_library", {})),
    getFavorites: async () =>
      itemsCheck("favorites", C.FavoriteProduct)(await invoke("api_get_favorites", {})),
    setFavorite: (productId: string, favorited: boolean) =>
      validate(C.FavoriteState)("api_set_favorite", { productId, favorited }),
    getProductFaqs: (productId: string) => validate(C.FaqList)("api_get_product_faqs", { productId }),
    getComments: (productId: string, page: number, pageSize: number) =>
      validate(C.CommentPage)("api_get_comments", { productId, page, pageSize }),
    getCommentReplies: (commentId: string, page: number, pageSize: number) =>
      validate(C.ReplyPage)("api_get_comment_replies", { commentId, page, pageSize }),
    addComment: (
      productId: string,
      body: string,
      spoiler: boolean,
      replyTo?: string | null,
      rating?: number | null,
    ) =>
      validate(C.Comment)("api_add_comment", {
        productId,
        body,
        spoiler,
        replyTo: orNull(replyTo),
        rating: orNull(rating),
      }),
    deleteComment: (commentId: string) => nothing("api_delete_comment", { commentId }),

    getEntitlement: (productId: string) =>
      validate(C.EntitlementDetail)("api_get_entitlement", { productId }),
    getDownloadLinks: async (productId: string) =>
      itemsCheck("download links", C.DownloadLink)(await invoke("api_get_download_links", { productId })),
    getInstallTerms: () => validate(C.MarkdownPage)("api_get_install_terms"),
    getAboutPage: () => validate(C.MarkdownPage)("api_get_about_page"),
    getInstallGuides: async () =>
      itemsCheck("install guides", C.InstallGuide)(await invoke("api_get_install_guides", {})),
    getAnnouncements: () => items(C.AnnouncementList)("api_get_announcements"),
    claimFree: (productId: string) => validate(C.Entitlement)("api_claim_free", { productId }),

    detectInstall: (productId: string, gameDir: string, version?: string | null) =>
      validate(C.DetectResult)("detect_install", { productId, gameDir, version: orNull(version) }),
    downloadStart: (productId: string, component?: string | null, version?: string | null) =>
      asIs("download_start", { productId, version: orNull(version), component: orNull(component) }),
    downloadPause: (productId: string) => asIs("download_pause", { productId }),
    downloadResume: (productId: string, component?: string | null, version?: string | null) =>
      asIs("download_resume", { productId, version: orNull(version), component: orNull(component) }),
    downloadCancel: (productId: string) => asIs("download_cancel", { productId }),
    pickFolder: () => invoke<string | null>("pick_folder", {}),
    installStart: (productId: string, version: string, gameDir: string) =>
      asIs("install_start", { productId, version, gameDir }),
    installRevert: (productId: string) => asIs("install_revert", { productId }),
    installsList: () => validate(C.InstallRecordList)("installs_list"),
    openExternal: (url: string) => asIs("open_external", { url }),
    updateCheck: () => validate(C.UpdateCheckResult)("update_check"),
    updateInstall: (restart: boolean = true) => asIs("update_install", { restart }),

    getSupportTopics: () => validate(C.SupportTopicList)("api_support_topics"),
    getSupportUnread: () => validate(C.SupportUnread)("api_support_unread"),
    getTickets: (status: string, page: number, pageSize: number) =>
      validate(C.TicketPage)("api_get_tickets", { status, page, pageSize }),
    getTicket: (ticketId: string) => validate(C.TicketDetail)("api_get_ticket", { ticketId }),
    createTicket: (ticket: NewTicket) =>
      validate(C.TicketDetail)("api_create_ticket", {
        args: {
          topicId: ticket.topicId,
          productId: orNull(ticket.productId),
          orderId: orNull(ticket.orderId),
          subject: ticket.subject,
          body: ticket.body,
          attachmentIds: ticket.attachmentIds,
          diagnostics: ticket.diagnostics,
        },
      }),
    replyTicket: (ticketId: string, body: string, attachmentIds: string[]) =>
      validate(C.TicketMessage)("api_reply_ticket", { ticketId, body, attachmentIds }),
    markTicketRead: (ticketId: string) => nothing("api_mark_ticket_read", { ticketId }),
    solveTicket: (ticketId: string) => validate(C.TicketDetail)("api_solve_ticket", { ticketId }),
    reopenTicket: (ticketId: string) => validate(C.TicketDetail)("api_reopen_ticket", { ticketId }),
    pickSupportAttachment: async (ticketId?: string | null) => {
      const result = await invoke("api_support_pick_attachment", { ticketId: orNull(ticketId) });
      // null: the file dialog was cancelled, which is not a failure.
      return result === null ? null : C.Attachment.parse(result);
    },
    getSupportAttachmentData: (attachmentId: string, variant: string) =>
      validate(C.AttachmentDataUrl)("api_support_attachment_data", { attachmentId, variant }),
    saveSupportAttachment: async (attachmentId: string, filename: string) => {
      const result = await invoke<{ saved?: unknown } | null>("api_support_save_attachment", {
        attachmentId,
        filename,
      });
      return Boolean(result?.saved);
    },
    deleteSupportAttachment: (attachmentId: string) =>
      nothing("api_support_delete_attachment", { attachmentId }),
    getSupportDiagnostics: () => validate(C.Diagnostics)("api_support_diagnostics"),

    getPoll: (options: PollOptions = {}) =>
      validate(C.PollPage)("api_get_poll", {
        roundId: options.roundId ?? "",
        query: options.query ?? "",
        mine: options.mine ?? false,
        top: options.top ?? false,
        sort: options.sort ?? "",
        seed: options.seed ?? "",
        page: options.page ?? 1,
      }),
    getPollRounds: () => validate(C.PollRoundList)("api_get_poll_rounds"),
    castPollVote: (titleId: string) => validate(C.VoteResult)("api_cast_poll_vote", { titleId }),
    retractPollVote: (titleId: string) => validate(C.VoteResult)("api_retract_poll_vote", { titleId }),
  };
}

export type CommandClientApi = ReturnType<typeof createCommandClient>;

export const CommandClient: CommandClientApi = createCommandClient(invokeCommand);
