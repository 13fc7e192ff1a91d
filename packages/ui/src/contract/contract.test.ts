import { describe, expect, it } from "vitest";
import * as C from "./index";
import { commandFixtures, sampleProduct, sampleProductDetail, sampleTicketMessage } from "./fixtures";

const without = (obj: Record<string, unknown>, ...keys: string[]) =>
  Object.fromEntries(Object.entries(obj).filter(([k]) => !keys.includes(k)));

describe("Product", () => {
  it("fills the defaults of members the service may leave out", () => {
    const parsed = C.Product.parse(
      without(sampleProduct(), "categoryLabel", "supporterRelease", "supporterPrice", "published"),
    );
    expect(parsed).toMatchObject({
      categoryLabel: "",
      supporterRelease: false,
      supporterPrice: null,
      published: true,
    });
  });

  it("fails without badge, which must be present even though it may be null", () => {
    expect(C.Product.safeParse(without(sampleProduct(), "badge")).success).toBe(false);
    expect(C.Product.safeParse(sampleProduct({ badge: null })).success).toBe(true);
  });

  it("drops members it does not list, at every depth", () => {
    const parsed = C.Product.parse(
      sampleProduct({ secret: 1, price: { amount: 5, currency: "IRT", extra: true } }),
    );
    expect(parsed).not.toHaveProperty("secret");
    expect(parsed.price).toEqual({ amount: 5, currency: "IRT" });
  });
});

describe("Money", () => {
  it.each([
    [{ amount: 0, currency: "IRT" }, true],
    [{ amount: 1500, currency: "IRT" }, true],
    [{ amount: 1500, currency: "USD" }, false],
    [{ amount: -1, currency: "IRT" }, false],
    [{ amount: 1.5, currency: "IRT" }, false],
    [{ amount: Number.POSITIVE_INFINITY, currency: "IRT" }, false],
  ])("%j parses: %s", (value, ok) => {
    expect(C.Money.safeParse(value).success).toBe(ok);
  });
});

describe("bounds", () => {
  const collection = (discountPercent: number) => ({
    id: "c",
    title: "t",
    discountPercent,
    discountAmount: 0,
    position: 0,
    products: [],
  });

  it.each([
    ["Collection discount 90", C.Collection, collection(90), true],
    ["Collection discount 91", C.Collection, collection(91), false],
    ["myRating 0", C.ProductDetail, sampleProductDetail({ myRating: 0 }), false],
    ["myRating 6", C.ProductDetail, sampleProductDetail({ myRating: 6 }), false],
    ["myRating null", C.ProductDetail, sampleProductDetail({ myRating: null }), true],
    ["myRating 5", C.ProductDetail, sampleProductDetail({ myRating: 5 }), true],
    [
      "distribution of four",
      C.RatingSummary,
      { average: 1, count: 1, verifiedCount: 0, distribution: [1, 0, 0, 0], ratingEligible: true },
      false,
    ],
    [
      "distribution of six",
      C.RatingSummary,
      { average: 1, count: 1, verifiedCount: 0, distribution: [1, 0, 0, 0, 0, 0], ratingEligible: true },
      false,
    ],
    [
      "CommentPage with fractional page",
      C.CommentPage,
      { items: [], total: 0, page: 1.5, pageSize: 10 },
      true,
    ],
    ["CatalogPage with page 0", C.CatalogPage, { items: [], page: 0, pageSize: 20, total: 0 }, false],
    ["CatalogPage with page 1", C.CatalogPage, { items: [], page: 1, pageSize: 20, total: 0 }, true],
  ] as const)("%s", (_name, schema, value, ok) => {
    expect(schema.safeParse(value).success).toBe(ok);
  });
});

describe("Edition", () => {
  const edition = (downloadUrl: unknown) => ({
    id: "e",
    label: "l",
    version: "1",
    notes: "",
    downloadUrl,
    recommended: false,
  });

  it.each([
    ["https://dl.example.test/x", true],
    [null, true],
    ["/relative/path", false],
    ["not a url", false],
  ])("downloadUrl %j parses: %s", (url, ok) => {
    expect(C.Edition.safeParse(edition(url)).success).toBe(ok);
  });
});

describe("defaults of the remaining records", () => {
  it("TicketMessage", () => {
    const parsed = C.TicketMessage.parse(
      without(sampleTicketMessage(), "attachments", "internal", "authorName", "editedAt"),
    );
    expect(parsed).toMatchObject({ attachments: [], internal: false, authorName: "", editedAt: null });
  });

  it("PollPage", () => {
    const { topSize: _t, sort: _s, ...poll } = commandFixtures().api_get_poll as Record<string, unknown>;
    expect(C.PollPage.parse(poll)).toMatchObject({ topSize: 50, sort: "random" });
  });

  it("UpdateProgress", () => {
    expect(C.UpdateProgress.parse({ phase: "downloading", downloadedBytes: 10 })).toEqual({
      phase: "downloading",
      downloadedBytes: 10,
      totalBytes: null,
      message: null,
    });
  });

  it("InstallRecord without component", () => {
    const record = {
      productId: "p",
      version: "1",
      gameDir: "/g",
      files: [],
      backedUp: [],
      installedAtUnix: 1,
    };
    expect(C.InstallRecord.parse(record).component).toBeNull();
  });
});

describe("DownloadProgress", () => {
  const progress = (over: Record<string, unknown>) => ({
    downloadId: "d",
    productId: "p",
    version: "1",
    state: "running",
    downloadedBytes: 10,
    totalBytes: 100,
    error: null,
    ...over,
  });

  it.each([
    [{}, true],
    [{ downloadedBytes: -1 }, false],
    [{ state: "stalled" }, false],
    [{ error: undefined }, false],
  ])("%j parses: %s", (over, ok) => {
    expect(C.DownloadProgress.safeParse(progress(over)).success).toBe(ok);
  });
});

// The fake bridge of the browser tests answers from these; a fixture that drifted from the contract
// would make those tests exercise the screens' failure paths instead of their normal ones.
describe("command fixtures", () => {
  const schemas: Record<string, { safeParse: (v: unknown) => { success: boolean } }> = {
    api_get_catalog: C.CatalogPage,
    api_get_catalog_facets: C.CatalogFacets,
    api_get_timeline: C.TimelinePage,
    api_get_product: C.ProductDetail,
    api_get_collections: C.CollectionList,
    api_get_hero_slides: C.HeroSlideList,
    api_get_genres: C.GenreList,
    api_get_install_terms: C.MarkdownPage,
    api_get_about_page: C.MarkdownPage,
    api_get_announcements: C.AnnouncementList,
    api_get_entitlement: C.EntitlementDetail,
    api_get_library: C.itemsOf(C.LibraryEntry),
    api_get_download_links: C.itemsOf(C.DownloadLink),
    api_get_install_guides: C.itemsOf(C.InstallGuide),
    api_get_favorites: C.itemsOf(C.FavoriteProduct),
    api_set_favorite: C.FavoriteState,
    api_get_comments: C.CommentPage,
    api_get_comment_replies: C.ReplyPage,
    api_add_comment: C.Comment,
    api_get_product_faqs: C.FaqList,
    api_get_poll: C.PollPage,
    api_get_poll_rounds: C.PollRoundList,
    api_cast_poll_vote: C.VoteResult,
    api_retract_poll_vote: C.VoteResult,
    api_claim_free: C.Entitlement,
    api_get_wallet: C.Wallet,
    api_get_wallet_transactions: C.WalletTransactionPage,
    api_get_wallet_transaction: C.WalletTransactionDetail,
    api_get_payment_code: C.PaymentCode,
    api_purchase: C.PurchaseResult,
    api_preview_discount: C.DiscountPreview,
    api_donate: C.DonationResult,
    detect_install: C.DetectResult,
    installs_list: C.InstallRecordList,
    api_support_topics: C.SupportTopicList,
    api_support_unread: C.SupportUnread,
    api_get_tickets: C.TicketPage,
    api_get_ticket: C.TicketDetail,
    api_create_ticket: C.TicketDetail,
    api_reply_ticket: C.TicketMessage,
    api_solve_ticket: C.TicketDetail,
    api_reopen_ticket: C.TicketDetail,
    api_support_attachment_data: C.AttachmentDataUrl,
    api_support_diagnostics: C.Diagnostics,
    update_check: C.UpdateCheckResult,
  };
  const fixtures = commandFixtures();

  it.each(Object.keys(schemas))("%s matches its schema", (name) => {
    const result = schemas[name]!.safeParse(fixtures[name]);
    expect(result.success, JSON.stringify(result)).toBe(true);
  });

  it("answers every command of the core", () => {
    expect(Object.keys(fixtures)).toHaveLength(67);
  });
});
