import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import {
  sampleAttachment,
  sampleInstallGuide,
  sampleProduct,
  sampleTicketDetail,
  sampleTicketMessage,
  sampleTicketSummary,
  sampleUser,
} from "@mavlet/ui/contract/fixtures";
import { browserSuite, fake, pageClock, runUntil, text } from "./harness";

const { open } = browserSuite();
const signedIn = { auth_current_user: sampleUser() };

const ticketPage = (items: unknown[], total = items.length, page = 1) => ({
  items,
  page,
  pageSize: 20,
  total,
});

const screen = (page: Page, name: string) => page.locator(`[data-screen=${name}]`);
const toast = (page: Page, message: string) => page.getByText(text(message)).first().waitFor();
const button = (page: Page, label: string) => page.getByRole("button", { name: text(label, true) });

const topics = {
  items: [
    {
      id: "install",
      label: "مشکل در نصب",
      description: "",
      position: 0,
      requiresProduct: true,
      requiresOrder: false,
      active: true,
    },
    {
      id: "account",
      label: "حساب کاربری",
      description: "ورود و رمز",
      position: 1,
      requiresProduct: false,
      requiresOrder: false,
      active: true,
    },
    {
      id: "legacy",
      label: "انجمن قدیمی",
      description: "",
      position: 2,
      requiresProduct: false,
      requiresOrder: false,
      active: false,
    },
  ],
};

describe("ticket list", () => {
  it("shows each ticket with its status, topic, product and unread mark, and asks for the open tab first", async () => {
    const { page, callsOf } = await open({
      path: "/support",
      answers: {
        ...signedIn,
        api_get_tickets: ticketPage([
          sampleTicketSummary({
            id: "tk-7",
            number: 1040,
            subject: "بازی باز نمی‌شود",
            status: "pending",
            unread: true,
            productId: "p-witcher",
            productTitle: "ویچر ۳",
            productTitleEn: "The Witcher 3",
          }),
          sampleTicketSummary({ id: "tk-8", subject: "پرسش دیگر", status: "open" }),
        ]),
      },
    });
    const row = page.locator("[data-ticket=tk-7]");
    await row.waitFor();
    expect(await row.textContent()).toMatch(text("در انتظار پاسخ شما"));
    expect(await row.textContent()).toMatch(text("فارسیساز The Witcher 3"));
    expect(await row.textContent()).toContain("#۱٬۰۴۰");
    await row.getByRole("img", { name: text("پاسخ خواندهنشده") }).waitFor();
    expect(await page.locator("[data-ticket=tk-8] [data-unread]").count()).toBe(0);
    expect((await callsOf("api_get_tickets"))[0]!.args).toEqual({ status: "open", page: 1, pageSize: 20 });

    await row.click();
    await screen(page, "TicketScreen").waitFor();
    expect(new URL(page.url()).pathname).toBe("/support/tk-7");
  });

  it("pages through the tickets and goes back to page 1 on the other tab", async () => {
    const { page, callsOf } = await open({
      path: "/support",
      answers: { ...signedIn, api_get_tickets: ticketPage([sampleTicketSummary()], 45) },
    });
    await page.getByText(text("صفحه ۱ از ۳")).waitFor();
    expect(await button(page, "قبلی").isDisabled()).toBe(true);
    await button(page, "بعدی").click();
    await page.getByText(text("صفحه ۲ از ۳")).waitFor();
    expect((await callsOf("api_get_tickets")).at(-1)!.args).toEqual({
      status: "open",
      page: 2,
      pageSize: 20,
    });
    await page.getByRole("tab", { name: text("بستهشده") }).click();
    await page.getByText(text("صفحه ۱ از ۳")).waitFor();
    expect((await callsOf("api_get_tickets")).at(-1)!.args).toEqual({
      status: "closed",
      page: 1,
      pageSize: 20,
    });
  });

  it("keeps the last page on screen, marked and not pageable, while the next one loads", async () => {
    const { page } = await open({
      path: "/support",
      answers: { ...signedIn, api_get_tickets: ticketPage([sampleTicketSummary()], 45) },
    });
    await page.getByText(text("صفحه ۱ از ۳")).waitFor();
    await fake.hold(page, "api_get_tickets");
    await button(page, "بعدی").click();
    await page.locator("[data-stale]").waitFor();
    expect(await page.locator("[data-ticket=tk-1]").count()).toBe(1);
    expect(await button(page, "بعدی").isDisabled()).toBe(true);
    await fake.release(page, "api_get_tickets", ticketPage([sampleTicketSummary({ id: "tk-2" })], 45, 2));
    await page.locator("[data-ticket=tk-2]").waitFor();
    expect(await page.locator("[data-stale]").count()).toBe(0);
  });

  it.each([
    ["open", "تیکت باز نداری", true],
    ["closed", "تیکت بستهشدهای نداری", false],
  ])("has an empty state of its own on the %s tab", async (tab, title, offersNew) => {
    const { page } = await open({
      path: "/support",
      answers: { ...signedIn, api_get_tickets: ticketPage([]) },
    });
    if (tab === "closed") await page.getByRole("tab", { name: text("بستهشده") }).click();
    await page.getByText(text(title)).waitFor();
    const links = page.locator("main").getByRole("link", { name: text("ثبت تیکت جدید", true) });
    expect(await links.count()).toBe(offersNew ? 1 : 0);
  });

  it("says so when the tickets cannot be loaded", async () => {
    const { page } = await open({
      path: "/support",
      answers: signedIn,
      errors: { api_get_tickets: "network error" },
    });
    await page.getByText(text("بارگذاری تیکتها ناموفق بود")).waitFor();
  });
});

describe("polling", () => {
  const count = async (callsOf: (c: string) => Promise<unknown[]>, cmd: string) =>
    (await callsOf(cmd)).length;

  // Each poll starts with its screen, at a moment between the page's start and the moment its data
  // shows; every bound below holds for any moment in between.
  it("asks for the unread count every 30 s, the list every 20 s and an open ticket every 10 s", async () => {
    const { page, callsOf } = await open({ path: "/support", answers: signedIn, stoppedClock: true });
    const clock = pageClock(page);
    const shown = await clock.until(page.locator("[data-ticket=tk-1]"));
    const unread0 = await count(callsOf, "api_support_unread");
    const list0 = await count(callsOf, "api_get_tickets");
    await clock.to(19_990);
    expect(await count(callsOf, "api_get_tickets")).toBe(list0);
    await clock.to(shown + 20_010);
    expect(await count(callsOf, "api_get_tickets")).toBe(list0 + 1);
    await clock.to(29_990);
    expect(await count(callsOf, "api_support_unread")).toBe(unread0);
    await clock.to(shown + 30_010);
    expect(await count(callsOf, "api_support_unread")).toBe(unread0 + 1);

    await page.locator("[data-ticket=tk-1]").click();
    const opened = clock.now();
    const ticketShown = await clock.until(screen(page, "TicketScreen").locator("[data-day]"));
    const ticket0 = await count(callsOf, "api_get_ticket");
    await clock.to(opened + 9_990);
    expect(await count(callsOf, "api_get_ticket")).toBe(ticket0);
    await clock.to(ticketShown + 10_010);
    expect(await count(callsOf, "api_get_ticket")).toBe(ticket0 + 1);
    await clock.to(ticketShown + 20_010);
    expect(await count(callsOf, "api_get_ticket")).toBe(ticket0 + 2);
  });

  it("flags unread answers in the rail and the top bar from the same count", async () => {
    const { page } = await open({ answers: { ...signedIn, api_support_unread: { tickets: 1 } } });
    await page.locator("aside nav [data-dot]").waitFor();
    await page
      .locator("header")
      .getByRole("link", { name: text("پشتیبانی — پاسخ جدید") })
      .waitFor();
  });
});

const withProduct = {
  ...signedIn,
  api_support_topics: topics,
  api_get_catalog: { items: [sampleProduct()], page: 1, pageSize: 100, total: 1 },
};

describe("new ticket", () => {
  it("starts from the topic and product of the address and sends the whole ticket", async () => {
    const created = sampleTicketDetail({ id: "tk-new" });
    const { page, callsOf } = await open({
      path: "/support/new?topic=install&productId=p-witcher",
      answers: { ...withProduct, api_create_ticket: created },
    });
    await page.locator("[data-chosen-product=p-witcher]").waitFor();
    expect(await page.locator("[data-topic=install]").getAttribute("aria-pressed")).toBe("true");
    // A retired topic is not offered.
    expect(await page.locator("[data-topic=legacy]").count()).toBe(0);
    await page.getByText(text("همراه این تیکت این اطلاعات فنی هم ارسال میشود:")).waitFor();
    expect(await page.locator("[data-diagnostics-note]").textContent()).toMatch(
      text("نسخه لانچر: 1.2.0 · سیستمعامل: linux · معماری: x86_64"),
    );

    const entries = await page.evaluate(() => history.length);
    await page.getByPlaceholder(text("عنوان کوتاه", false)).fill("  بازی اجرا نمی‌شود ");
    await page.locator("[data-composer] textarea").fill("  بعد از نصب سیاه می‌ماند  ");
    await button(page, "ثبت تیکت").click();
    await toast(page, "تیکت ثبت شد؛ بهزودی جواب میدیم.");
    await screen(page, "TicketScreen").waitFor();
    expect(new URL(page.url()).pathname).toBe("/support/tk-new");
    expect((await callsOf("api_create_ticket"))[0]!.args).toEqual({
      args: {
        topicId: "install",
        productId: "p-witcher",
        orderId: null,
        subject: "بازی اجرا نمی‌شود",
        body: "بعد از نصب سیاه می‌ماند",
        attachmentIds: [],
        diagnostics: { launcherVersion: "1.2.0", os: "linux", arch: "x86_64", webviewVersion: "" },
      },
    });
    // The ticket took the form's place in the history.
    expect(await page.evaluate(() => history.length)).toBe(entries);
  });

  it.each([
    ["a subject of two letters", "install", true, " اب "],
    ["a topic that needs a product without one", "install", false, "بازی اجرا نمی‌شود"],
  ])("refuses %s with the title toast and sends nothing", async (_case, topic, withChoice, subject) => {
    const { page, callsOf } = await open({
      path: `/support/new?topic=${topic}${withChoice ? "&productId=p-witcher" : ""}`,
      answers: withProduct,
    });
    if (withChoice) await page.locator("[data-chosen-product]").waitFor();
    else await page.locator("[data-product-results]").waitFor();
    await page.getByPlaceholder(text("عنوان کوتاه", false)).fill(subject);
    await page.locator("[data-composer] textarea").fill("متن");
    await button(page, "ثبت تیکت").click();
    await toast(page, "عنوان تیکت را کامل کن.");
    expect(await callsOf("api_create_ticket")).toEqual([]);
  });

  it("searches the catalogue for the product after a pause in typing and forgets it for a topic without one", async () => {
    // The page's clock moves only when the test moves it: keys 60 ms apart stay 60 ms apart for
    // the page however long the machine takes between them.
    const { page, callsOf } = await open({
      path: "/support/new?topic=install",
      answers: withProduct,
      stoppedClock: true,
    });
    const clock = pageClock(page);
    await clock.until(page.locator("[data-product-results]"));
    const field = page.getByPlaceholder(text("اسم بازی رو بنویس…"));
    for (const key of "witch") {
      await field.press(key);
      await clock.to(clock.now() + 60);
    }
    const searches = async () =>
      (await callsOf("api_get_catalog")).map((c) => c.args.query as { search?: string } | undefined);
    expect(await searches()).not.toContainEqual(expect.objectContaining({ search: "witch" }));
    await clock.to(clock.now() + 300);
    await runUntil(page, async () => (await searches()).some((query) => query?.search === "witch"));
    expect(await searches()).toContainEqual({ search: "witch", pageSize: 8 });
    for (const partial of ["w", "wi", "wit", "witc"]) {
      expect(await searches()).not.toContainEqual({ search: partial, pageSize: 8 });
    }
    await page.locator("[data-product-results] button").first().click();
    await clock.until(page.locator("[data-chosen-product=p-witcher]"));
    await button(page, "انتخاب دیگری").click();
    await clock.until(page.locator("[data-product-results] button"));
    await page.locator("[data-product-results] button").first().click();
    await page.locator("[data-topic=account]").click();
    await clock.to(clock.now() + 50);
    expect(await page.getByText(text("۲. کدام فارسیساز؟")).count()).toBe(0);
    await page.locator("[data-topic=install]").click();
    await clock.until(page.locator("[data-product-results]"));
  });

  it("shows the product's first five FAQs and those of its platform's install guide as hints", async () => {
    const faqs = Array.from({ length: 7 }, (_, i) => ({
      id: `f-${i}`,
      scope: "game",
      question: `پرسش ${i + 1}`,
      answerMd: `پاسخ **${i + 1}**`,
      position: i,
      updatedAt: "2024-03-01T08:00:00Z",
    }));
    const { page } = await open({
      path: "/support/new?topic=install&productId=p-witcher",
      answers: { ...withProduct, api_get_product_faqs: { items: faqs } },
    });
    const hints = page.locator("[data-faq-hints]");
    await hints.waitFor();
    await hints.getByText("چطور؟").waitFor();
    expect(await hints.locator("summary").allTextContents()).toEqual([
      "پرسش 1",
      "پرسش 2",
      "پرسش 3",
      "پرسش 4",
      "پرسش 5",
      "چطور؟",
    ]);
  });

  it("lists a question the product and its install guide both ask only once", async () => {
    const faq = (id: string, question: string) => ({
      id,
      scope: "game",
      question,
      answerMd: `پاسخ ${id}`,
      position: 0,
      updatedAt: "2024-03-01T08:00:00Z",
    });
    const { page } = await open({
      path: "/support/new?topic=install&productId=p-witcher",
      answers: {
        ...withProduct,
        api_get_product_faqs: { items: [faq("f-1", "چطور؟"), faq("f-2", "پرسش دیگر")] },
        api_get_install_guides: {
          items: [
            sampleInstallGuide({
              faqs: [
                { question: " چطور؟", answerMd: "این‌طور" },
                { question: "نصب کجاست؟", answerMd: "در پوشه‌ی بازی" },
              ],
            }),
          ],
        },
      },
    });
    const hints = page.locator("[data-faq-hints]");
    // Both lists are in once the guide's own question shows.
    await hints.getByText("نصب کجاست؟").waitFor();
    expect(await hints.locator("summary").allTextContents()).toEqual(["چطور؟", "پرسش دیگر", "نصب کجاست؟"]);
  });
});

describe("composer", () => {
  const upload = (n: number) => sampleAttachment({ id: `a-${n}`, filename: `shot-${n}.png` });

  it("attaches up to five files, removes one with a deletion and sends the ids in order", async () => {
    const { page, callsOf } = await open({ path: "/support/tk-1", answers: signedIn });
    const attach = page.locator("[data-composer]").getByRole("button", { name: text("پیوست") });
    for (let n = 1; n <= 5; n++) {
      await fake.setAnswer(page, "api_support_pick_attachment", upload(n));
      await attach.click();
      await page
        .locator("[data-attachment-chip]")
        .nth(n - 1)
        .waitFor();
    }
    expect(await attach.isDisabled()).toBe(true);
    expect(await page.locator("[data-attachment-chip]").first().textContent()).toContain("2 کیلوبایت");
    expect((await callsOf("api_support_pick_attachment"))[0]!.args).toEqual({ ticketId: "tk-1" });

    await page.getByRole("button", { name: text("حذف shot-2.png") }).click();
    expect(await page.locator("[data-attachment-chip]").count()).toBe(4);
    expect(await attach.isDisabled()).toBe(false);
    expect((await callsOf("api_support_delete_attachment"))[0]!.args).toEqual({ attachmentId: "a-2" });

    // A message of attachments alone may go without text.
    await button(page, "ارسال").click();
    await page.locator("[data-attachment-chip]").first().waitFor({ state: "detached" });
    expect((await callsOf("api_reply_ticket"))[0]!.args).toEqual({
      ticketId: "tk-1",
      body: "",
      attachmentIds: ["a-1", "a-3", "a-4", "a-5"],
    });
  });

  it("keeps nothing from a cancelled picker and names failed uploads", async () => {
    const { page } = await open({ path: "/support/tk-1", answers: signedIn });
    const attach = page.locator("[data-composer]").getByRole("button", { name: text("پیوست") });
    await attach.click();
    expect(await page.locator("[data-attachment-chip]").count()).toBe(0);
    await fake.setError(page, "api_support_pick_attachment", "upstream error: حجم فایل بیش از ۸ مگابایت است");
    await attach.click();
    await toast(page, "بارگذاری فایل ناموفق بود.");
    await fake.setError(page, "api_support_pick_attachment", {
      code: "RATE_LIMITED",
      message: "کمی صبر کنید.",
    });
    await attach.click();
    await toast(page, "کمی صبر کنید.");
  });

  it("counts the typed characters up to 4,000", async () => {
    const { page } = await open({ path: "/support/tk-1", answers: signedIn });
    const box = page.locator("[data-composer] textarea");
    await box.fill("x".repeat(4100));
    expect((await box.inputValue()).length).toBe(4000);
    expect(await page.locator("[data-counter]").textContent()).toBe("۴٬۰۰۰ / ۴٬۰۰۰");
    expect(await button(page, "ارسال").isDisabled()).toBe(false);
    await box.fill("   ");
    expect(await button(page, "ارسال").isDisabled()).toBe(true);
  });
});

describe("conversation", () => {
  const image = sampleAttachment({ id: "img-1", filename: "screen.png" });
  const log = sampleAttachment({ id: "log-1", kind: "text", filename: "launcher.log", sizeBytes: 1_572_864 });
  const conversation = sampleTicketDetail({
    status: "pending",
    unread: true,
    diagnostics: { launcherVersion: "1.2.0", os: "linux", webviewVersion: "" },
    messages: [
      sampleTicketMessage({
        id: "m-1",
        body: "سلام\nخط دوم",
        createdAt: "2024-03-01T23:59:00Z",
        attachments: [image],
      }),
      sampleTicketMessage({
        id: "m-2",
        authorRole: "admin",
        authorName: "علی",
        body: "**پاسخ** پشتیبانی",
        createdAt: "2024-03-02T00:01:00Z",
        attachments: [log],
      }),
      sampleTicketMessage({
        id: "m-3",
        authorRole: "system",
        body: "تیکت به‌روز شد",
        createdAt: "2024-03-02T00:02:00Z",
      }),
    ],
  });

  it("groups messages by UTC day under Tehran dates", async () => {
    const { page } = await open({
      path: "/support/tk-1",
      answers: { ...signedIn, api_get_ticket: conversation },
    });
    const days = page.locator("[data-day]");
    await days.nth(1).waitFor();
    expect(await days.evaluateAll((els) => els.map((e) => e.getAttribute("data-day")))).toEqual([
      "2024-03-01",
      "2024-03-02",
    ]);
    // Both days are 2 March in Tehran.
    const headings = await days.locator("h2").allTextContents();
    expect(headings[0]).toBe(headings[1]);
    expect(await page.locator("[data-message=admin]").textContent()).toMatch(text("تیم پشتیبانی"));
    expect(await page.locator("[data-message=admin] strong").textContent()).toBe("پاسخ");
    expect(await page.locator("[data-message=user]").textContent()).toMatch(text("مریم رضایی"));
    expect(await page.locator("[data-message=user] p").evaluate((p) => getComputedStyle(p).whiteSpace)).toBe(
      "pre-wrap",
    );
    await page.getByText(text("اطلاعات فنی ارسالشده با این تیکت")).click();
    expect(await page.locator("dl").textContent()).toMatch(text("نسخه لانچر1.2.0سیستمعاملlinux"));
  });

  it("writes the time legibly on the user's own bubbles", async () => {
    const { page } = await open({
      path: "/support/tk-1",
      answers: { ...signedIn, api_get_ticket: conversation },
    });
    const time = page.locator("[data-message=user] time");
    await time.waitFor();
    // The contrast of the time's colour with its bubble's, the bubble and every panel under it laid
    // over the page's background; pictures and gradients aside.
    const ratio = await time.evaluate((el) => {
      const canvas = Object.assign(document.createElement("canvas"), { width: 1, height: 1 });
      const ctx = canvas.getContext("2d", { willReadFrequently: true })!;
      const rgba = (css: string) => {
        ctx.clearRect(0, 0, 1, 1);
        ctx.fillStyle = css;
        ctx.fillRect(0, 0, 1, 1);
        const [r, g, b, a] = ctx.getImageData(0, 0, 1, 1).data;
        return [r! / 255, g! / 255, b! / 255, a! / 255] as const;
      };
      const over = (top: readonly number[], under: number[]) =>
        under.map((u, i) => top[i]! * top[3]! + u * (1 - top[3]!));
      const layers: string[] = [];
      for (let at: Element | null = el; at; at = at.parentElement)
        layers.push(getComputedStyle(at).backgroundColor);
      let ground = rgba(getComputedStyle(document.body).backgroundColor).slice(0, 3);
      for (const layer of layers.reverse()) ground = over(rgba(layer), ground);
      const ink = over(rgba(getComputedStyle(el).color), ground);
      const luminance = (c: number[]) =>
        c
          .map((v) => (v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4))
          .reduce((sum, v, i) => sum + v * [0.2126, 0.7152, 0.0722][i]!, 0);
      const [light, dark] = [luminance(ink), luminance(ground)].sort((a, b) => b - a);
      return (light! + 0.05) / (dark! + 0.05);
    });
    expect(ratio).toBeGreaterThanOrEqual(4.5);
  });

  it("marks an unread ticket read once, even while the service still says unread", async () => {
    const { page, callsOf } = await open({
      path: "/support/tk-1",
      answers: { ...signedIn, api_get_ticket: conversation },
      stoppedClock: true,
    });
    const clock = pageClock(page);
    const shown = await clock.until(page.locator("[data-day]"));
    await clock.to(shown + 100);
    expect((await callsOf("api_mark_ticket_read")).length).toBe(1);
    const fetched = (await callsOf("api_get_ticket")).length;
    // The next poll brings the ticket back, still unread.
    await clock.to(shown + 10_010);
    expect((await callsOf("api_get_ticket")).length).toBe(fetched + 1);
    await clock.to(shown + 10_200);
    expect(await callsOf("api_mark_ticket_read")).toEqual([
      { cmd: "api_mark_ticket_read", args: { ticketId: "tk-1" } },
    ]);
    // The read mark reaches the unread count and the lists.
    expect((await callsOf("api_support_unread")).length).toBeGreaterThanOrEqual(2);
  });

  it("shows image thumbnails, opens the full picture and saves other files through the core", async () => {
    const { page, callsOf } = await open({
      path: "/support/tk-1",
      answers: { ...signedIn, api_get_ticket: conversation },
    });
    await page.locator("[data-attachment=img-1] img").waitFor();
    expect((await callsOf("api_support_attachment_data"))[0]!.args).toEqual({
      attachmentId: "img-1",
      variant: "thumb",
    });
    await page.locator("[data-attachment=img-1]").click();
    await page.locator("[data-attachment-viewer] img").waitFor();
    expect((await callsOf("api_support_attachment_data")).at(-1)!.args).toEqual({
      attachmentId: "img-1",
      variant: "full",
    });
    await page.keyboard.press("Escape");
    await page.locator("[data-attachment-viewer]").waitFor({ state: "detached" });

    const file = page.locator("[data-attachment=log-1]");
    expect(await file.textContent()).toContain("1.5 مگابایت");
    await fake.setAnswer(page, "api_support_save_attachment", { saved: true });
    await file.click();
    await toast(page, "فایل ذخیره شد.");
    expect((await callsOf("api_support_save_attachment"))[0]!.args).toEqual({
      attachmentId: "log-1",
      filename: "launcher.log",
    });
    await fake.setError(page, "api_support_save_attachment", "io error: read-only");
    await file.click();
    await toast(page, "ذخیره فایل ناموفق بود.");
  });

  it("says when a thumbnail or the full picture cannot be loaded", async () => {
    const { page } = await open({
      path: "/support/tk-1",
      answers: { ...signedIn, api_get_ticket: conversation },
      errors: { api_support_attachment_data: "upstream error: too big" },
    });
    await page.locator("[data-attachment=img-1]").getByText(text("بارگذاری نشد")).waitFor();
    await page.locator("[data-attachment=img-1]").click();
    await page.getByText(text("بارگذاری تصویر ناموفق بود.")).waitFor();
    await page.getByRole("button", { name: text("بستن", true) }).click();
    await page.locator("[data-attachment-viewer]").waitFor({ state: "detached" });
  });

  it("shows a reply at once with the ticket back with the support team, and resets the composer", async () => {
    const { page, callsOf } = await open({
      path: "/support/tk-1",
      answers: {
        ...signedIn,
        api_get_ticket: sampleTicketDetail({ status: "pending" }),
        api_reply_ticket: sampleTicketMessage({
          id: "m-9",
          body: "پاسخ من",
          createdAt: "2024-03-01T09:00:00Z",
        }),
      },
    });
    await page.getByText(text("در انتظار پاسخ شما")).waitFor();
    await fake.hold(page, "api_get_ticket");
    await page.locator("[data-composer] textarea").fill("  پاسخ من  ");
    await button(page, "ارسال").click();
    await page.getByText("پاسخ من", { exact: true }).waitFor();
    await page.locator("header").getByText(text("در انتظار پاسخ پشتیبانی")).first().waitFor();
    expect(await page.locator("[data-composer] textarea").inputValue()).toBe("");
    expect((await callsOf("api_reply_ticket"))[0]!.args).toEqual({
      ticketId: "tk-1",
      body: "پاسخ من",
      attachmentIds: [],
    });
  });

  it("keeps the text of a reply that failed", async () => {
    const { page } = await open({
      path: "/support/tk-1",
      answers: signedIn,
      errors: { api_reply_ticket: { code: "TICKET_CLOSED", message: "این تیکت بسته شده است." } },
    });
    await page.locator("[data-composer] textarea").fill("سلام دوباره");
    await button(page, "ارسال").click();
    await toast(page, "این تیکت بسته شده است.");
    expect(await page.locator("[data-composer] textarea").inputValue()).toBe("سلام دوباره");
  });

  it.each([
    ["open", "مشکلم حل شد", "api_solve_ticket", "ممنون که خبر دادی!"],
    ["solved", "باز کردن دوباره", "api_reopen_ticket", "تیکت دوباره باز شد."],
  ])("changes a ticket that is %s with its own button", async (status, label, cmd, done) => {
    const { page, callsOf } = await open({
      path: "/support/tk-1",
      answers: { ...signedIn, api_get_ticket: sampleTicketDetail({ status }) },
    });
    await button(page, label).click();
    await toast(page, done);
    expect((await callsOf(cmd))[0]!.args).toEqual({ ticketId: "tk-1" });
  });

  it("names a failed state change", async () => {
    const { page } = await open({
      path: "/support/tk-1",
      answers: { ...signedIn, api_get_ticket: sampleTicketDetail({ status: "open" }) },
      errors: { api_solve_ticket: "network error" },
    });
    await button(page, "مشکلم حل شد").click();
    await toast(page, "تغییر وضعیت ناموفق بود.");
  });

  it("offers a new ticket instead of a reply on a closed one", async () => {
    const { page } = await open({
      path: "/support/tk-1",
      answers: { ...signedIn, api_get_ticket: sampleTicketDetail({ status: "closed", canReply: false }) },
    });
    await page.getByText(text("این تیکت بسته شده و دیگر نمیشود در آن پیام گذاشت.")).waitFor();
    expect(await page.locator("[data-composer]").count()).toBe(0);
    expect(await button(page, "مشکلم حل شد").count()).toBe(0);
    expect(await button(page, "باز کردن دوباره").count()).toBe(0);
  });

  it("shows the not-found state for a ticket the core cannot give", async () => {
    const { page } = await open({
      path: "/support/nope",
      answers: signedIn,
      errors: { api_get_ticket: { code: "NOT_FOUND", message: "تیکت پیدا نشد." } },
    });
    await page.getByText(text("ممکن است حذف شده باشد یا به حساب دیگری تعلق داشته باشد.")).waitFor();
    await page.getByRole("link", { name: text("بازگشت به پشتیبانی") }).click();
    await screen(page, "SupportScreen").waitFor();
  });
});
