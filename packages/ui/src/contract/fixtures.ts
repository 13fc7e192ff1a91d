/**
 * Sample service records that satisfy the contract, shared by the unit tests and by the fake desktop
 * bridge of the browser tests. Each builder takes overrides so a test states only what it cares about.
 */

const money = (amount: number) => ({ amount, currency: "IRT" as const });

export const sampleImage = (id = "img-1") => ({
  id,
  width: 600,
  height: 900,
  alt: "جلد بازی",
  src: `https://media.example.test/${id}.jpg`,
  sources: [{ type: "image/webp" as const, srcset: `https://media.example.test/${id}.webp 600w` }],
});

export const sampleUser = (over: Record<string, unknown> = {}) => ({
  id: "u-1",
  displayName: "مریم رضایی",
  email: "maryam@example.com",
  emailVerified: true,
  ...over,
});

export const sampleProduct = (over: Record<string, unknown> = {}) => ({
  id: "p-witcher",
  slug: "the-witcher-3",
  gameId: "g-witcher",
  title: "ویچر ۳",
  titleEn: "The Witcher 3",
  coverColor: "#5b3a8c",
  poster: sampleImage("poster-1"),
  banner: null,
  thumb: null,
  logo: null,
  price: money(150000),
  regularPrice: money(200000),
  category: "pc",
  categoryLabel: "کامپیوتر",
  tags: ["نقش‌آفرینی"],
  genres: ["rpg"],
  badge: "new",
  comingSoon: false,
  preOrder: false,
  testRelease: false,
  supporterRelease: false,
  supporterPrice: null,
  published: true,
  releasedAt: "2024-03-01T08:00:00Z",
  lastUpdatedAt: null,
  ...over,
});

const rating = () => ({
  average: 4.5,
  count: 10,
  verifiedCount: 6,
  distribution: [0, 1, 1, 3, 5],
  ratingEligible: true,
});

export const sampleProductDetail = (over: Record<string, unknown> = {}) => ({
  ...sampleProduct(),
  longDescription: "توضیح کامل",
  storySummary: "خلاصهٔ داستان",
  gameIntro: "معرفی بازی",
  screenshots: [sampleImage("shot-1")],
  videos: [{ id: "v-1", title: "تریلر", aparatUrl: null, youtubeUrl: null, directUrl: null }],
  compatibilityNotes: "",
  editions: [
    {
      id: "e-1",
      label: "نسخهٔ کامل",
      version: "4.04",
      notes: "",
      downloadUrl: "https://dl.example.test/e-1",
      recommended: true,
    },
  ],
  credits: [{ role: "مترجم", names: ["علی"] }],
  changelog: [{ date: "2024-03-01", changes: ["انتشار نخست"] }],
  platforms: [
    {
      productId: "p-witcher",
      slug: "the-witcher-3",
      category: "pc",
      categoryLabel: "کامپیوتر",
      price: money(150000),
      regularPrice: money(200000),
    },
  ],
  rating: rating(),
  gameRating: rating(),
  myRating: null,
  updatedAt: "2024-03-02T08:00:00Z",
  testerEmails: [],
  ...over,
});

export const sampleWalletTransaction = (over: Record<string, unknown> = {}) => ({
  id: "t-1",
  type: "credit",
  amount: money(50000),
  reason: "topup",
  refId: null,
  note: "",
  balanceAfter: money(250000),
  createdAt: "2024-03-01T08:00:00Z",
  ...over,
});

export const sampleOrder = (over: Record<string, unknown> = {}) => ({
  id: "o-1",
  amount: money(150000),
  status: "paid",
  source: "store",
  createdAt: "2024-03-01T08:00:00Z",
  paidAt: "2024-03-01T08:00:05Z",
  items: [{ id: "oi-1", productId: "p-witcher", productTitle: "ویچر ۳", amount: money(150000) }],
  ...over,
});

export const sampleBallot = () => ({
  eligible: true,
  purchasedCount: 2,
  votes: 3,
  used: 1,
  remaining: 2,
  base: 1,
  step: 1,
  canVote: true,
});

export const samplePollTitle = (over: Record<string, unknown> = {}) => ({
  id: "pt-1",
  name: "Elden Ring",
  platforms: ["pc"],
  cover: null,
  active: true,
  votedByMe: false,
  ...over,
});

export const samplePollRound = (over: Record<string, unknown> = {}) => ({
  id: "r-1",
  title: "دور بهار",
  status: "open",
  entryCount: 40,
  voteCount: 300,
  voterCount: 120,
  createdAt: "2024-03-01T08:00:00Z",
  ...over,
});

export const sampleComment = (over: Record<string, unknown> = {}) => ({
  id: "c-1",
  productId: "p-witcher",
  authorName: "رضا",
  isAdmin: false,
  isBuyer: true,
  isMine: false,
  pinned: false,
  spoiler: false,
  pending: false,
  body: "ترجمهٔ عالی",
  replyToId: null,
  replyToName: null,
  rating: 5,
  createdAt: "2024-03-01T08:00:00Z",
  ...over,
});

export const sampleAttachment = (over: Record<string, unknown> = {}) => ({
  id: "a-1",
  kind: "image",
  filename: "screen.png",
  contentType: "image/png",
  sizeBytes: 2048,
  width: 640,
  height: 480,
  hasThumb: true,
  createdAt: "2024-03-01T08:00:00Z",
  ...over,
});

export const sampleTicketSummary = (over: Record<string, unknown> = {}) => ({
  id: "tk-1",
  number: 1001,
  topicId: "install",
  topicLabel: "مشکل نصب",
  subject: "نصب نمی‌شود",
  status: "open",
  priority: "normal",
  productId: null,
  productTitle: null,
  productTitleEn: null,
  orderId: null,
  lastMessagePreview: "سلام",
  lastMessageAt: "2024-03-01T08:00:00Z",
  unread: false,
  createdAt: "2024-03-01T08:00:00Z",
  ...over,
});

export const sampleTicketMessage = (over: Record<string, unknown> = {}) => ({
  id: "m-1",
  ticketId: "tk-1",
  authorRole: "user",
  authorName: "مریم",
  body: "سلام",
  internal: false,
  attachments: [],
  createdAt: "2024-03-01T08:00:00Z",
  editedAt: null,
  ...over,
});

export const sampleTicketDetail = (over: Record<string, unknown> = {}) => ({
  ...sampleTicketSummary(),
  messages: [sampleTicketMessage()],
  diagnostics: {},
  canReply: true,
  ...over,
});

export const sampleInstallGuide = (over: Record<string, unknown> = {}) => ({
  platform: "pc",
  label: "کامپیوتر",
  installBody: "1. اجرا",
  uninstallBody: "1. حذف",
  faqs: [{ question: "چطور؟", answerMd: "این‌طور" }],
  updatedAt: "2024-03-01T08:00:00Z",
  ...over,
});

export const sampleAnnouncement = (over: Record<string, unknown> = {}) => ({
  id: "an-1",
  title: "خبر تازه",
  body: "متن خبر",
  popup: false,
  imageUrl: "",
  buttonLabel: "",
  buttonHref: "",
  published: true,
  publishedAt: "2024-03-01T08:00:00Z",
  updatedAt: "2024-03-01T08:00:00Z",
  ...over,
});

const page = <T>(items: T[]) => ({ items, page: 1, pageSize: 20, total: items.length });

/** One schema-valid answer for every command of the core, by command name. */
export function commandFixtures(): Record<string, unknown> {
  const product = sampleProduct();
  return {
    pick_folder: null,
    open_external: null,
    auth_login: { status: "authenticated", user: sampleUser() },
    auth_login_totp: sampleUser(),
    auth_register: { email: "maryam@example.com", verificationSent: true },
    auth_current_user: null,
    auth_logout: null,
    auth_change_password: null,
    auth_update_profile: sampleUser(),
    auth_resend_verification: true,
    api_get_catalog: page([product]),
    api_get_catalog_facets: {
      genres: [{ value: "rpg", label: "نقش‌آفرینی", slug: "rpg", color: "#9c63ff", productCount: 1 }],
      tags: [],
      platforms: [{ value: "pc", label: "کامپیوتر", slug: "pc", color: "#00d8e0", productCount: 1 }],
    },
    api_get_timeline: {
      moments: [{ productId: product.id, date: "2024-03-01", kind: "release", changes: [] }],
      products: [product],
      page: 1,
      pageSize: 20,
      total: 1,
    },
    api_get_product: sampleProductDetail(),
    api_get_collections: {
      items: [
        {
          id: "col-1",
          title: "مجموعهٔ نقش‌آفرینی",
          discountPercent: 20,
          discountAmount: 0,
          position: 0,
          products: [product],
        },
      ],
    },
    api_get_library: {
      items: [{ ...product, installedVersion: null, installable: true, installBlockedReason: null }],
    },
    api_get_entitlement: {
      productId: product.id,
      owned: true,
      purchasedAt: "2024-03-01T08:00:00Z",
      installable: true,
      installBlockedReason: null,
      freeInstall: false,
    },
    api_get_download_links: {
      items: [
        {
          id: "dl-1",
          label: "نصب‌کننده",
          url: "https://dl.example.test/pack.exe",
          kind: "installer",
          sizeBytes: 1500000,
          note: "",
          position: 0,
        },
      ],
    },
    api_get_hero_slides: {
      items: [
        {
          id: "h-1",
          title: "ویچر ۳",
          eyebrow: "تازه",
          description: "فارسی‌ساز کامل",
          image: null,
          logo: null,
          color: "#5b3a8c",
          buttons: [{ label: "مشاهده", variant: "primary", href: "/store/p-witcher", product: null }],
        },
      ],
    },
    api_get_genres: { items: [{ label: "نقش‌آفرینی", slug: "rpg", productCount: 1 }] },
    api_get_install_terms: { body: "# شرایط\n\nمتن شرایط", updatedAt: "2024-03-01T08:00:00Z" },
    api_get_about_page: { body: "# درباره ما\n\nمتن", updatedAt: "2024-03-01T08:00:00Z" },
    api_get_install_guides: { items: [sampleInstallGuide()] },
    api_get_announcements: { items: [sampleAnnouncement()] },
    download_start: null,
    download_pause: null,
    download_resume: null,
    download_cancel: null,
    detect_install: { productId: product.id, version: "4.04", component: null, totalSizeBytes: 1500000 },
    install_start: null,
    install_revert: null,
    installs_list: [],
    api_support_topics: {
      items: [
        {
          id: "install",
          label: "مشکل نصب",
          position: 0,
          requiresProduct: true,
          requiresOrder: false,
          active: true,
        },
      ],
    },
    api_support_unread: { tickets: 0 },
    api_get_tickets: page([sampleTicketSummary()]),
    api_get_ticket: sampleTicketDetail(),
    api_create_ticket: sampleTicketDetail(),
    api_reply_ticket: sampleTicketMessage(),
    api_mark_ticket_read: null,
    api_solve_ticket: sampleTicketDetail({ status: "solved" }),
    api_reopen_ticket: sampleTicketDetail(),
    api_support_pick_attachment: null,
    api_support_attachment_data: { dataUrl: "data:text/plain;base64,c2FsYW0=" },
    api_support_save_attachment: { saved: false },
    api_support_delete_attachment: null,
    api_support_diagnostics: { launcherVersion: "1.2.0", os: "linux", arch: "x86_64", webviewVersion: "" },
    api_get_favorites: { items: [{ ...product, favoritedAt: "2024-03-01T08:00:00Z" }] },
    api_set_favorite: { productId: product.id, favorited: true },
    api_get_comments: { items: [{ ...sampleComment(), replyCount: 0 }], total: 1, page: 1, pageSize: 10 },
    api_get_comment_replies: { items: [], total: 0, page: 1, pageSize: 10 },
    api_add_comment: sampleComment({ isMine: true }),
    api_delete_comment: null,
    api_get_product_faqs: {
      items: [
        {
          id: "f-1",
          scope: "game",
          question: "پرسش",
          answerMd: "پاسخ",
          position: 0,
          updatedAt: "2024-03-01T08:00:00Z",
        },
      ],
    },
    api_get_poll: {
      round: samplePollRound(),
      ballot: sampleBallot(),
      items: [samplePollTitle()],
      total: 1,
      page: 1,
      pageSize: 24,
      myVotes: [],
    },
    // No open round in the list: its invitation would cover every other screen 2.5 s after start.
    api_get_poll_rounds: { items: [] },
    api_cast_poll_vote: { titleId: "pt-1", voted: true, ballot: sampleBallot() },
    api_retract_poll_vote: { titleId: "pt-1", voted: false, ballot: sampleBallot() },
    api_claim_free: { productId: product.id, owned: true, purchasedAt: "2024-03-01T08:00:00Z" },
    api_get_wallet: { balance: money(250000), updatedAt: "2024-03-01T08:00:00Z" },
    api_get_wallet_transactions: page([sampleWalletTransaction()]),
    api_get_payment_code: { code: "MV-1234" },
    api_purchase: {
      order: sampleOrder(),
      entitlements: [{ productId: product.id, owned: true, purchasedAt: "2024-03-01T08:00:05Z" }],
      walletBalance: money(100000),
    },
    api_preview_discount: {
      code: "BAHAR",
      kind: "percent",
      value: 10,
      amountOff: money(15000),
      total: money(150000),
      payable: money(135000),
    },
    api_get_wallet_transaction: { transaction: sampleWalletTransaction(), order: null },
    api_donate: {
      balance: money(200000),
      transaction: sampleWalletTransaction({ type: "debit", reason: "donation" }),
    },
    update_check: {
      available: false,
      currentVersion: "1.2.0",
      version: null,
      notes: null,
      pubDate: null,
      installBlocked: null,
    },
    update_install: null,
  };
}
