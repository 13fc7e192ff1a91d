import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { sampleComment, sampleProductDetail, sampleUser } from "@mavlet/ui/contract/fixtures";
import { browserSuite, fake, text, toastOf } from "./harness";

const { open } = browserSuite();

const ID = "p-witcher";
const path = `/store/${ID}`;
const top = (over: Record<string, unknown> = {}) => ({ ...sampleComment(), replyCount: 0, ...over });
const page1 = (items: unknown[], total = items.length, page = 1) => ({ items, total, page, pageSize: 10 });
const answers = (over: Record<string, unknown> = {}) => ({
  auth_current_user: sampleUser(),
  api_get_comments: page1([top()]),
  ...over,
});
const section = (page: Page) => page.getByRole("region", { name: text("دیدگاهها", true) });
const form = (page: Page) => section(page).locator("form").first();
const send = (page: Page) => form(page).getByRole("button", { name: text("ارسال دیدگاه") });

describe("writing a comment", () => {
  it("sends only a body of two characters or more, trimmed", async () => {
    const { page, callsOf } = await open({ answers: answers(), path });
    const box = form(page).getByRole("textbox");
    await box.fill("  a  ");
    expect(await send(page).isDisabled()).toBe(true);
    await box.fill(" خوب ");
    await form(page).getByText("۵ / ۲٬۰۰۰").waitFor();
    await send(page).click();
    await toastOf(page, "دیدگاه شما ثبت شد.").waitFor();
    expect((await callsOf("api_add_comment")).map((c) => c.args)).toEqual([
      { productId: ID, body: "خوب", spoiler: false, replyTo: null, rating: null },
    ]);
    // The form is emptied once the comment is in, and the list is read again.
    await expect.poll(() => box.inputValue()).toBe("");
    await expect.poll(async () => (await callsOf("api_get_comments")).length).toBe(2);
  });

  it("sends the chosen star, and none once the same star is clicked again", async () => {
    const { page, callsOf } = await open({ answers: answers(), path });
    const stars = form(page).getByRole("radiogroup", { name: text("امتیاز شما به این فارسیساز") });
    await stars.getByRole("radio", { name: text("۴ ستاره — خیلی خوب") }).click();
    await form(page).getByText(text("خیلی خوب", true)).waitFor();
    await form(page).getByRole("textbox").fill("عالی بود");
    await form(page).getByText(text("حاوی اسپویلر")).click();
    await send(page).click();
    await expect.poll(async () => (await callsOf("api_add_comment")).length).toBe(1);
    expect((await callsOf("api_add_comment"))[0]!.args).toMatchObject({ rating: 4, spoiler: true });
    // A rated comment changes the product's rating summary: the product is read again.
    await expect.poll(async () => (await callsOf("api_get_product")).length).toBe(2);

    await stars.getByRole("radio", { name: text("۲ ستاره — متوسط") }).click();
    await stars.getByRole("radio", { name: text("۲ ستاره — متوسط") }).click();
    await page.mouse.move(0, 0);
    await form(page).getByText(text("امتیاز دادن اختیاری است")).waitFor();
    await form(page).getByRole("textbox").fill("دوباره");
    await send(page).click();
    await expect.poll(async () => (await callsOf("api_add_comment")).length).toBe(2);
    expect((await callsOf("api_add_comment"))[1]!.args).toMatchObject({ rating: null, spoiler: false });
  });

  it("shows the rating already given instead of the stars", async () => {
    const product = sampleProductDetail({ myRating: 4 });
    const { page } = await open({ answers: answers({ api_get_product: product }), path });
    await section(page).locator("[data-my-rating='4']").waitFor();
    expect(await section(page).textContent()).toMatch(text("برای تغییر آن، دیدگاه قبلی خود را حذف کنید."));
    expect(await form(page).getByRole("radiogroup").count()).toBe(0);
  });

  it("keeps the text of a refused comment and shows why", async () => {
    const errors = { api_add_comment: { code: "ALREADY_RATED", message: "قبلاً امتیاز دادهاید." } };
    const { page } = await open({ answers: answers(), errors, path });
    await form(page).getByRole("textbox").fill("متن من");
    await send(page).click();
    await toastOf(page, "قبلاً امتیاز دادهاید.").waitFor();
    expect(await form(page).getByRole("textbox").inputValue()).toBe("متن من");
  });

  it("says when a comment waits for approval", async () => {
    const { page } = await open({
      answers: answers({ api_add_comment: sampleComment({ pending: true, isMine: true }) }),
      path,
    });
    await form(page).getByRole("textbox").fill("در انتظار");
    await send(page).click();
    await toastOf(page, "دیدگاه شما ثبت شد و پس از تایید ادمین برای همه نمایش داده میشود.").waitFor();
  });
});

describe("the threads", () => {
  const reply = (i: number) =>
    sampleComment({ id: `r-${i}`, body: `پاسخ ${i}`, replyToId: "c-1", rating: null });

  it("loads replies ten at a time on expand", async () => {
    const { page, callsOf } = await open({
      answers: answers({
        api_get_comments: page1([top({ replyCount: 12 })]),
        api_get_comment_replies: page1(
          Array.from({ length: 10 }, (_, i) => reply(i)),
          12,
        ),
      }),
      path,
    });
    await section(page)
      .getByRole("button", { name: text("مشاهده ۱۲ پاسخ") })
      .click();
    await section(page).getByText("پاسخ 9").waitFor();
    await fake.setAnswer(page, "api_get_comment_replies", page1([reply(10), reply(11)], 12, 2));
    await section(page)
      .getByRole("button", { name: text("نمایش پاسخهای بیشتر") })
      .click();
    await section(page).getByText("پاسخ 11").waitFor();
    expect(
      await section(page)
        .getByRole("button", { name: text("نمایش پاسخهای بیشتر") })
        .count(),
    ).toBe(0);
    expect((await callsOf("api_get_comment_replies")).map((c) => c.args)).toEqual([
      { commentId: "c-1", page: 1, pageSize: 10 },
      { commentId: "c-1", page: 2, pageSize: 10 },
    ]);
    await section(page)
      .getByRole("button", { name: text("پنهان کردن پاسخها") })
      .click();
    await section(page)
      .getByRole("button", { name: text("مشاهده ۱۲ پاسخ") })
      .waitFor();
  });

  it("answers a comment under it and opens its replies", async () => {
    const { page, callsOf } = await open({ answers: answers(), path });
    const thread = section(page).locator("[data-thread='c-1']");
    await thread.getByRole("button", { name: text("پاسخ", true) }).click();
    await thread.getByText(text("در پاسخ به رضا")).waitFor();
    expect(await thread.getByRole("radiogroup").count()).toBe(0);
    await thread.getByRole("textbox").fill("موافقم");
    await thread.getByRole("button", { name: text("ارسال پاسخ") }).click();
    await expect.poll(async () => (await callsOf("api_add_comment")).length).toBe(1);
    expect((await callsOf("api_add_comment"))[0]!.args).toEqual({
      productId: ID,
      body: "موافقم",
      spoiler: false,
      replyTo: "c-1",
      rating: null,
    });
    await expect.poll(() => thread.getByRole("textbox").count()).toBe(0);
  });

  it("lets a writer delete a pending comment of their own but not answer it", async () => {
    const mine = top({ id: "c-9", isMine: true, pending: true, body: "مال من" });
    const { page, callsOf } = await open({ answers: answers({ api_get_comments: page1([mine]) }), path });
    const thread = section(page).locator("[data-thread='c-9']");
    await thread.getByText(text("در انتظار تایید")).waitFor();
    expect(await thread.getByRole("button", { name: text("پاسخ", true) }).count()).toBe(0);
    await thread.getByRole("button", { name: text("حذف", true) }).click();
    await toastOf(page, "دیدگاه حذف شد.").waitFor();
    expect((await callsOf("api_delete_comment")).map((c) => c.args)).toEqual([{ commentId: "c-9" }]);
  });

  it("badges a staff member who also bought it only as staff; a reply is never pinned", async () => {
    const items = [
      top({ id: "c-a", isAdmin: true, isBuyer: true, authorName: "ادمین" }),
      top({ id: "c-b", pinned: true, spoiler: true, body: "راز بازی" }),
    ];
    const { page } = await open({ answers: answers({ api_get_comments: page1(items) }), path });
    const staff = section(page).locator("[data-comment='c-a']");
    await staff.getByText(text("تیم ماولت")).waitFor();
    expect(await staff.getByText(text("خریدار", true)).count()).toBe(0);
    const spoiler = section(page).locator("[data-comment='c-b']");
    await spoiler.getByText(text("سنجاقشده")).waitFor();
    await spoiler.getByRole("button", { name: text("هشدار اسپویل — برای خواندن کلیک کنید") }).click();
    await spoiler.getByText(text("اسپویلر", true)).waitFor();
    expect(await spoiler.getByText("راز بازی").isVisible()).toBe(true);
  });

  it("shows the empty state without comments, and on a failed first page", async () => {
    const { page } = await open({ answers: answers({ api_get_comments: page1([]) }), path });
    await section(page).getByText(text("هنوز دیدگاهی ثبت نشده")).waitFor();
    await section(page).getByText(text("گفتوگو را شما شروع کنید")).waitFor();
    const { page: failed } = await open({
      answers: answers(),
      errors: { api_get_comments: "network error" },
      path,
    });
    await section(failed).getByText(text("هنوز دیدگاهی ثبت نشده")).waitFor();
  });
});
