import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import {
  sampleBallot,
  sampleImage,
  samplePollRound,
  samplePollTitle,
  sampleUser,
} from "@mavlet/ui/contract/fixtures";
import { browserSuite, fake, runUntil, text, toastOf } from "./harness";

const { open } = browserSuite();

const ballot = (over: Record<string, unknown> = {}) => ({
  ...sampleBallot(),
  votes: 3,
  used: 1,
  remaining: 2,
  ...over,
});
const titles = (from: number, to: number, over: (i: number) => Record<string, unknown> = () => ({})) =>
  Array.from({ length: to - from + 1 }, (_, k) =>
    samplePollTitle({ id: `t${from + k}`, name: `Game ${from + k}`, ...over(from + k) }),
  );
const pollPage = (over: Record<string, unknown> = {}) => ({
  round: samplePollRound({ id: "r-1", title: "دور بهار" }),
  ballot: ballot(),
  items: titles(1, 3, (i) => ({ votedByMe: i === 1 })),
  total: 3,
  page: 1,
  pageSize: 24,
  myVotes: ["t1"],
  topSize: 50,
  sort: "random",
  ...over,
});

const card = (page: Page, id: string) => page.locator(`[data-poll-title=${id}]`);
const voteKey = (page: Page, id: string) => card(page, id).locator(".choice-key");
const meterUsed = async (page: Page) => (await page.locator("[data-meter-used]").textContent())?.trim();
const plain = async (page: Page, selector: string) =>
  ((await page.locator(selector).first().textContent()) ?? "").replace(/\u200c/g, "").trim();
const pollArgs = async (callsOf: (cmd: string) => Promise<Array<{ args: Record<string, unknown> }>>) =>
  (await callsOf("api_get_poll")).map((c) => c.args);

function openPoll(answers: Record<string, unknown> = {}, more: Parameters<typeof open>[0] = {}) {
  return open({
    path: "/poll",
    ...more,
    answers: { auth_current_user: sampleUser(), api_get_poll: pollPage(), ...answers },
  });
}

describe("poll screen", () => {
  it("shows the round, the choice meter and the titles, and pages on with the visit's seed", async () => {
    const { page, callsOf } = await openPoll({
      api_get_poll: pollPage({ items: titles(1, 24), total: 30, myVotes: [] }),
    });
    await card(page, "t24").waitFor();
    expect(await plain(page, "[data-round-counts]")).toBe("۴۰ بازی · ۳۰۰ انتخاب · ۱۲۰ شرکتکننده");
    expect(await meterUsed(page)).toBe("۱ از ۳");
    expect(await plain(page, "[data-meter-text]")).toBe(
      "۲ انتخاب دیگر دارید. هر انتخاب را هر وقت خواستید میتوانید بردارید.",
    );
    expect(await plain(page, "[data-poll-count]")).toBe("۳۰ بازی");
    expect(await page.getByRole("progressbar").getAttribute("aria-valuenow")).toBe("33");

    // Coming within reach of the end loads the next page by itself.
    await fake.setAnswer(
      page,
      "api_get_poll",
      pollPage({ items: titles(25, 30), total: 30, page: 2, myVotes: [] }),
    );
    await page.locator("[data-main-scroll]").evaluate((el) => el.scrollTo(0, el.scrollHeight));
    await card(page, "t30").waitFor();
    expect(await page.locator("[data-poll-title]").count()).toBe(30);
    expect(await page.getByRole("button", { name: text("نمایش بیشتر") }).count()).toBe(0);
    const [first, second] = await pollArgs(callsOf);
    expect(first).toEqual({
      roundId: "",
      query: "",
      mine: false,
      top: false,
      sort: "random",
      seed: first!.seed,
      page: 1,
    });
    expect(first!.seed).toMatch(/^[0-9a-f]{16}$/);
    expect(second).toEqual({ ...first, page: 2 });
  });

  it("loads the next page on its button, and a new visit sends a new seed", async () => {
    const { page, callsOf } = await openPoll({ api_get_poll: pollPage({ items: titles(1, 24), total: 48 }) });
    await card(page, "t24").waitFor();
    await fake.hold(page, "api_get_poll");
    // Clicked where it is, far below the visible area: scrolled into view, it would load the next
    // page by itself before the click lands.
    await page.getByRole("button", { name: text("نمایش بیشتر") }).evaluate((el: HTMLElement) => el.click());
    await page.getByRole("button", { name: text("در حال بارگذاری…") }).waitFor();
    // Released only once the request has reached the core: a release before it would not hold it.
    await expect.poll(async () => (await pollArgs(callsOf)).length).toBe(2);
    await fake.release(page, "api_get_poll", pollPage({ items: titles(25, 48), total: 48, page: 2 }));
    await card(page, "t48").waitFor();
    expect(await page.locator("[data-poll-title]").count()).toBe(48);
    expect(await page.getByRole("button", { name: text("نمایش بیشتر") }).count()).toBe(0);
    expect((await pollArgs(callsOf)).map((a) => a.page)).toEqual([1, 2]);

    await page
      .locator("aside nav")
      .getByRole("link", { name: text("صفحه اصلی", true) })
      .click();
    await page.locator("[data-screen=HomeScreen]").waitFor();
    await page
      .locator("aside nav")
      .getByRole("link", { name: text("نظرسنجی فارسیساز", true) })
      .click();
    await card(page, "t1").waitFor();
    const seeds = (await pollArgs(callsOf)).map((a) => a.seed);
    expect(seeds[0]).toBe(seeds[1]);
    expect(seeds.at(-1)).not.toBe(seeds[0]);
  });

  it("waits for 250 ms of quiet before it searches, with the text trimmed", async () => {
    const { page, callsOf } = await openPoll({}, { stoppedClock: true });
    await runUntil(page, card(page, "t1"));
    const spinner = page.locator("[data-poll-filters] [role=status]");
    await page.getByLabel(text("جستوجو بین بازیهای نظرسنجی")).fill("  elden ");
    await spinner.waitFor();
    await page.clock.runFor(240);
    expect((await pollArgs(callsOf)).map((a) => a.query)).toEqual([""]);
    await page.clock.runFor(20);
    await expect.poll(async () => (await pollArgs(callsOf)).map((a) => a.query)).toEqual(["", "elden"]);
    await runUntil(page, async () => (await spinner.count()) === 0);
  });

  it("sends the filters and the order, and says why a filtered list is empty", async () => {
    const { page, callsOf } = await openPoll({ api_get_poll: pollPage({ items: [], total: 0 }) });
    await page.getByText(text("نام بازی را جور دیگری بنویسید، یا فیلتر را بردارید.")).waitFor();
    await page.getByRole("button", { name: text("۵۰ بازی برتر") }).click();
    await page.getByText(text("این بازی میان بازیهای برتر نیست.")).waitFor();
    await page.getByRole("button", { name: text("فقط انتخابهای من") }).click();
    await page.getByText(text("هنوز بازیای انتخاب نکردهاید")).waitFor();
    await page.getByLabel(text("ترتیب نمایش")).selectOption("year");
    await expect.poll(() => pollArgs(callsOf)).toHaveLength(4);
    expect((await pollArgs(callsOf)).map(({ mine, top, sort }) => ({ mine, top, sort }))).toEqual([
      { mine: false, top: false, sort: "random" },
      { mine: false, top: true, sort: "random" },
      { mine: true, top: true, sort: "random" },
      { mine: true, top: true, sort: "year" },
    ]);
  });
});

describe("votes", () => {
  it("shows a vote at once and puts everything back when the service refuses it", async () => {
    const { page, callsOf } = await openPoll({}, { hold: ["api_cast_poll_vote"] });
    await card(page, "t2").waitFor();
    await voteKey(page, "t2").click();
    await expect.poll(() => meterUsed(page)).toBe("۲ از ۳");
    expect(await voteKey(page, "t2").getAttribute("aria-pressed")).toBe("true");
    expect(await voteKey(page, "t2").isDisabled()).toBe(true);
    expect(await card(page, "t2").getAttribute("data-chosen")).toBe("");
    await expect.poll(async () => (await callsOf("api_cast_poll_vote")).length).toBe(1);
    await fake.release(page, "api_cast_poll_vote", "network error", true);
    await toastOf(page, "ثبت انتخاب ناموفق بود.").waitFor();
    expect(await meterUsed(page)).toBe("۱ از ۳");
    expect(await voteKey(page, "t2").getAttribute("aria-pressed")).toBe("false");
    expect(await page.getByText("network error").count()).toBe(0);

    await fake.setError(page, "api_cast_poll_vote", {
      code: "POLL_VOTES_SPENT",
      message: " همه‌ی رأی‌های این دور را داده‌اید. ",
    });
    await voteKey(page, "t2").click();
    await toastOf(page, "همهی رأیهای این دور را دادهاید.").waitFor();
    expect(await meterUsed(page)).toBe("۱ از ۳");
  });

  it("keeps the service's ballot after a vote, and refetches the views", async () => {
    const { page, callsOf } = await openPoll();
    await card(page, "t2").waitFor();
    const after = ballot({ used: 2, remaining: 1 });
    await fake.setAnswer(page, "api_cast_poll_vote", { titleId: "t2", voted: true, ballot: after });
    await fake.setAnswer(
      page,
      "api_get_poll",
      pollPage({ ballot: after, myVotes: ["t1", "t2"], items: titles(1, 3, (i) => ({ votedByMe: i <= 2 })) }),
    );
    await voteKey(page, "t2").click();
    await expect.poll(() => callsOf("api_get_poll")).toHaveLength(2);
    expect((await callsOf("api_cast_poll_vote")).map((c) => c.args)).toEqual([{ titleId: "t2" }]);
    expect(await meterUsed(page)).toBe("۲ از ۳");
    expect(await voteKey(page, "t2").getAttribute("aria-pressed")).toBe("true");
  });

  it("with every choice spent disables the others, and a retraction frees one before the answer", async () => {
    const spent = pollPage({
      ballot: ballot({ votes: 5, used: 5, remaining: 0 }),
      items: titles(1, 3, (i) => ({ votedByMe: i === 1 })),
    });
    const { page, callsOf } = await openPoll({ api_get_poll: spent }, { hold: ["api_retract_poll_vote"] });
    await card(page, "t2").waitFor();
    expect(await voteKey(page, "t2").isDisabled()).toBe(true);
    expect(await voteKey(page, "t2").getAttribute("aria-label")).toMatch(text("انتخابهایتان تمام شده", true));
    expect(await voteKey(page, "t1").getAttribute("aria-label")).toMatch(
      text("برداشتن از انتخابهای من", true),
    );
    await voteKey(page, "t1").click();
    await expect.poll(() => meterUsed(page)).toBe("۴ از ۵");
    expect(await plain(page, "[data-meter-text]")).toMatch(/^۱ انتخاب دیگر دارید/);
    expect(await voteKey(page, "t2").isEnabled()).toBe(true);
    expect(await voteKey(page, "t2").getAttribute("aria-label")).toMatch(
      text("افزودن به انتخابهای من", true),
    );
    await expect
      .poll(async () => (await callsOf("api_retract_poll_vote")).map((c) => c.args))
      .toEqual([{ titleId: "t1" }]);
  });
});

describe("round card", () => {
  /** The poll screen mounted on a stopped clock, its round closing `closesIn` ms after the mount. */
  async function pausedOnPoll(closesIn: number) {
    const opened = await open({
      path: "/",
      stoppedClock: true,
      answers: { auth_current_user: sampleUser() },
    });
    const { page } = opened;
    await runUntil(page, page.locator("[data-screen=HomeScreen]"));
    const now = await page.evaluate(() => Date.now());
    const round = samplePollRound({ id: "r-1", closesAt: new Date(now + closesIn).toISOString() });
    await fake.setAnswer(page, "api_get_poll", pollPage({ round }));
    await page
      .locator("aside nav")
      .getByRole("link", { name: text("نظرسنجی فارسیساز", true) })
      .click();
    await runUntil(page, card(page, "t1"));
    return opened;
  }

  it("writes the time left again every 30 s", async () => {
    const { page } = await pausedOnPoll(30 * 60_000 + 10_000);
    const chip = page.locator("[data-closes-in]");
    expect(await plain(page, "[data-closes-in]")).toBe("۳۰ دقیقه تا بسته شدن");
    await chip.focus();
    await runUntil(
      page,
      page.getByRole("tooltip").filter({ hasText: text("این نظرسنجی ۳۰ دقیقه تا بسته شدن باز است.") }),
    );
    await chip.blur();
    await page.clock.runFor(29_000);
    expect(await plain(page, "[data-closes-in]")).toBe("۳۰ دقیقه تا بسته شدن");
    await page.clock.runFor(1_000);
    await expect.poll(() => plain(page, "[data-closes-in]")).toBe("۲۹ دقیقه تا بسته شدن");
  });

  it("drops the chip once the round's time has passed", async () => {
    const { page } = await pausedOnPoll(20_000);
    expect(await plain(page, "[data-closes-in]")).toBe("کمتر از یک دقیقه تا بسته شدن");
    await page.clock.runFor(30_000);
    await expect.poll(() => page.locator("[data-closes-in]").count()).toBe(0);
  });

  it("shows a closed round without buttons or the mine filter, and switches between rounds", async () => {
    const rounds = {
      items: [
        samplePollRound({ id: "r-2", title: "دور تابستان" }),
        samplePollRound({ id: "r-1", title: "دور بهار", status: "closed" }),
      ],
    };
    const closed = pollPage({
      round: samplePollRound({ id: "r-1", title: "دور بهار", status: "closed" }),
      ballot: ballot({ canVote: false }),
      items: [],
      total: 0,
      myVotes: [],
    });
    // The open round's one-time invitation would cover the screen 2.5 s after the rounds arrive,
    // which a busy machine reaches before the test is done: it was given at an earlier start.
    const { page, callsOf } = await openPoll(
      { api_get_poll: closed, api_get_poll_rounds: rounds },
      { storage: { "mavlet.announce.poll.v1.r-2": "1" } },
    );
    await page.getByText(text("در این نظرسنجی بازیای انتخاب نکردید")).waitFor();
    expect(await plain(page, "[data-round-status]")).toBe("بسته شده");
    expect(await plain(page, "[data-meter-text]")).toMatch(/^این نظرسنجی بسته شده و نتیجهاش نهایی است/);
    expect(await page.getByRole("button", { name: text("فقط انتخابهای من") }).count()).toBe(0);
    expect(await page.getByRole("button", { name: text("دور بهار") }).getAttribute("aria-pressed")).toBe(
      "true",
    );

    await fake.setAnswer(
      page,
      "api_get_poll",
      pollPage({ round: samplePollRound({ id: "r-2", title: "دور تابستان" }) }),
    );
    await page.getByRole("button", { name: text("دور تابستان") }).click();
    await card(page, "t1").waitFor();
    expect((await pollArgs(callsOf)).at(-1)?.roundId).toBe("r-2");
    expect(await page.getByRole("button", { name: text("دور تابستان") }).getAttribute("aria-pressed")).toBe(
      "true",
    );
    expect(await voteKey(page, "t2").count()).toBe(1);
  });
});

describe("poll states", () => {
  it("without a round points to a localisation request", async () => {
    const { page } = await openPoll({ api_get_poll: pollPage({ round: null, items: [], total: 0 }) });
    await page.getByText(text("هنوز نظرسنجیای باز نشده")).waitFor();
    await page.getByRole("link", { name: text("درخواست فارسیساز", true) }).click();
    await page.locator("[data-screen=NewTicketScreen]").waitFor();
    expect(new URL(page.url()).pathname + new URL(page.url()).search).toBe("/support/new?topic=request");
  });

  it("shows the failure of the poll", async () => {
    const { page } = await openPoll({}, { errors: { api_get_poll: "network error" } });
    await page.getByText(text("دریافت نظرسنجی ناموفق بود")).waitFor();
  });

  it("lets someone who has bought nothing look, not vote", async () => {
    const { page } = await openPoll({
      api_get_poll: pollPage({ ballot: ballot({ eligible: false, canVote: false, base: 2, step: 1 }) }),
    });
    await page.getByText(text("برای انتخاب باید خرید کرده باشید")).waitFor();
    expect(await plain(page, "[data-not-eligible] p")).toMatch(
      /^با اولین فارسیسازی که تهیه کنید ۲ انتخاب میگیرید/,
    );
    expect(await page.locator(".choice-key").count()).toBe(0);
    await page.getByRole("link", { name: text("رفتن به فروشگاه") }).click();
    await page.locator("[data-screen=StoreScreen]").waitFor();
  });
});

describe("poll invitation", () => {
  const rounds = (...ids: string[]) => ({ items: ids.map((id) => samplePollRound({ id, status: "open" })) });
  const withCovers = pollPage({
    items: titles(1, 6, (i) => ({ cover: i <= 5 ? sampleImage(`c${i}`) : null })),
  });
  const invitation = (page: Page) => page.locator("[data-poll-invite]");

  function openInviting(answers: Record<string, unknown>, storage?: Record<string, string>) {
    return open({
      path: "/",
      stoppedClock: true,
      storage,
      answers: { auth_current_user: sampleUser(), api_get_poll: withCovers, ...answers },
    });
  }

  it("invites to the open round 2.5 s after it knows of it, with four covers, and only once", async () => {
    const { page, callsOf } = await openInviting({ api_get_poll_rounds: rounds("r-7") });
    await runUntil(page, async () => (await callsOf("api_get_poll")).length > 0);
    expect((await pollArgs(callsOf)).map(({ top, sort }) => ({ top, sort }))).toEqual([
      { top: true, sort: "name" },
    ]);
    await page.clock.runFor(2_480);
    expect(await invitation(page).count()).toBe(0);
    await page.clock.runFor(20);
    await runUntil(page, invitation(page));
    expect(await invitation(page).locator("img").count()).toBe(4);

    await invitation(page)
      .getByRole("button", { name: text("ورود به صفحه نظرسنجی") })
      .click();
    await runUntil(page, page.locator("[data-screen=PollScreen]"));
    expect(await page.evaluate(() => localStorage.getItem("mavlet.announce.poll.v1.r-7"))).toBe("1");
    await runUntil(page, async () => (await invitation(page).count()) === 0);

    await page.reload();
    await runUntil(page, page.locator("[data-screen=PollScreen]"));
    await page.clock.runFor(5_000);
    expect(await invitation(page).count()).toBe(0);
  });

  it("invites again for a new open round, never for one already shown", async () => {
    const shown = { "mavlet.announce.poll.v1.r-7": "1" };
    const again = await openInviting({ api_get_poll_rounds: rounds("r-7", "r-8") }, shown);
    await runUntil(again.page, again.page.locator("[data-screen=HomeScreen]"));
    await again.page.clock.runFor(5_000);
    expect(await invitation(again.page).count()).toBe(0);

    const fresh = await openInviting({ api_get_poll_rounds: rounds("r-8", "r-7") }, shown);
    await runUntil(fresh.page, invitation(fresh.page));
    await fresh.page.keyboard.press("Escape");
    await runUntil(fresh.page, async () => (await invitation(fresh.page).count()) === 0);
    expect(await fresh.page.evaluate(() => localStorage.getItem("mavlet.announce.poll.v1.r-8"))).toBe("1");
  });

  it("never invites when local storage cannot be read", async () => {
    const { page, callsOf } = await openInviting({ api_get_poll_rounds: rounds("r-7") });
    await page.context().addInitScript(() => {
      Storage.prototype.getItem = () => {
        throw new DOMException("denied", "SecurityError");
      };
    });
    await page.reload();
    await runUntil(page, page.locator("[data-screen=HomeScreen]"));
    await page.clock.runFor(5_000);
    expect(await invitation(page).count()).toBe(0);
    expect(await callsOf("api_get_poll")).toEqual([]);
  });
});
