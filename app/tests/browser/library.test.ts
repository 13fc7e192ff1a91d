import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { sampleProduct, sampleUser } from "@mavlet/ui/contract/fixtures";
import { browserSuite, fake, text, toastOf } from "./harness";

const { open } = browserSuite();

const entry = (id: string, over: Record<string, unknown> = {}) => ({
  ...sampleProduct({ id }),
  installedVersion: null,
  installable: true,
  installBlockedReason: null,
  ...over,
});
const library = (...items: unknown[]) => ({ auth_current_user: sampleUser(), api_get_library: { items } });
const tiles = (page: Page) => page.locator("[data-library-tile]");
const tile = (page: Page, id: string) => page.locator(`[data-library-tile="${id}"]`);
const shownIds = (page: Page) =>
  tiles(page).evaluateAll((ts) => ts.map((t) => t.getAttribute("data-library-tile")));

const mixed = library(
  entry("p-kitab", { title: "کتاب سرنوشت", titleEn: "Book of Fate", genres: ["rpg"] }),
  entry("p-joined", { title: "فارسی\u200cساز گم\u200cشده", titleEn: "Lost", genres: ["rpg", "puzzle"] }),
  entry("p-mobile", {
    title: "موبایلی",
    titleEn: "Mobile",
    category: "android",
    categoryLabel: "",
    genres: ["puzzle"],
    installable: false,
    installBlockedReason: "platform",
  }),
);

describe("the library", () => {
  it.each([
    ["كتاب", ["p-kitab"]], // typed with the Arabic kaf
    ["گم شده", ["p-joined"]], // a blank where the title has a joiner
    ["  FATE ", ["p-kitab"]],
    ["", ["p-kitab", "p-joined", "p-mobile"]],
  ])("filters by the query %j on every keystroke", async (q, ids) => {
    const { page, callsOf } = await open({ answers: mixed, path: "/library" });
    await tiles(page).first().waitFor();
    await page.getByLabel(text("جستوجو در کتابخانه")).fill(q);
    await expect.poll(() => shownIds(page)).toEqual(ids);
    // The filter is the page's own: the library was asked for once, and nothing else was searched.
    expect(await callsOf("api_get_library")).toHaveLength(1);
    expect(await callsOf("api_get_catalog")).toHaveLength(0);
  });

  it("filters by platform and genre, counts what it shows, and clears it all", async () => {
    const { page } = await open({ answers: mixed, path: "/library" });
    const platform = page.locator("#library-platform");
    await platform.waitFor();
    const options = await platform.locator("option").allTextContents();
    expect(options[0]).toMatch(text("همهی پلتفرمها", true));
    expect(options.slice(1)).toEqual(["کامپیوتر (۲)", "اندروید (۱)"]);
    await page.locator("#library-genre").selectOption("puzzle");
    await expect.poll(() => shownIds(page)).toEqual(["p-joined", "p-mobile"]);
    await platform.selectOption("pc");
    await expect.poll(() => shownIds(page)).toEqual(["p-joined"]);
    expect(await page.locator("[data-library-count]").textContent()).toMatch(text("۱ از ۳ فارسیساز"));
    await page.getByRole("button", { name: text("حذف همه") }).click();
    await expect.poll(() => shownIds(page)).toHaveLength(3);
    expect(await page.locator("[data-library-count]").textContent()).toMatch(text("۳ فارسیساز", true));
  });

  it("offers the whole library back from an empty result, with every field reset", async () => {
    const { page } = await open({ answers: mixed, path: "/library" });
    await page.locator("#library-genre").selectOption("rpg");
    await page.getByLabel(text("جستوجو در کتابخانه")).fill("nothing like it");
    await page.getByText(text("چیزی با این مشخصات پیدا نشد")).waitFor();
    await page.getByRole("button", { name: text("نمایش همهی کتابخانه") }).click();
    await expect.poll(() => shownIds(page)).toHaveLength(3);
    expect(await page.getByLabel(text("جستوجو در کتابخانه")).inputValue()).toBe("");
    expect(await page.locator("#library-genre").inputValue()).toBe("");
    expect(await page.locator("#library-platform").inputValue()).toBe("");
  });

  it("offers no select for a single platform or a single genre", async () => {
    const { page } = await open({ answers: library(entry("a"), entry("b")), path: "/library" });
    await tiles(page).first().waitFor();
    expect(await page.locator("#library-platform").count()).toBe(0);
    expect(await page.locator("#library-genre").count()).toBe(0);
  });

  it.each([
    ["unreleased", "unreleased"],
    ["without a reason", null],
  ])("marks an item that cannot be installed, %s, as not yet released", async (_name, reason) => {
    const answers = library(entry("p-soon", { installable: false, installBlockedReason: reason }));
    const { page } = await open({ answers, path: "/library" });
    const soon = tile(page, "p-soon");
    await soon.getByText(text("منتشر نشده")).waitFor();
    expect(await soon.getByTitle(text("هنوز منتشر نشده")).count()).toBe(2);
    expect(await soon.getByRole("button", { name: text("دانلود و نصب") }).isDisabled()).toBe(true);
  });

  it("opens the blocked dialog of another platform without the automatic install", async () => {
    const answers = {
      ...mixed,
      api_get_download_links: { items: [] },
      api_get_install_guides: { items: [] },
    };
    const { page } = await open({ answers, path: "/library" });
    await tile(page, "p-mobile")
      .getByRole("button", { name: text("دانلود و نصب") })
      .click();
    const dialog = page.locator("[data-install-dialog]");
    await dialog.locator("[data-no-installer]").waitFor();
    expect(await dialog.getByRole("button", { name: text("نصب", true) }).count()).toBe(0);
    expect(await dialog.textContent()).toBe(await dialog.locator("[data-no-installer]").textContent());
  });

  it("shows a legacy item's automatic install closed under its reason, with the links and the guide", async () => {
    const links = ["a", "b"].map((id, i) => ({
      id,
      label: `لینک ${id}`,
      url: `https://dl.example.test/${id}`,
      kind: "mirror",
      sizeBytes: null,
      note: "",
      position: i,
    }));
    const answers = {
      ...library(entry("p-old", { installable: false, installBlockedReason: "legacy" })),
      api_get_download_links: { items: links },
    };
    const { page, callsOf } = await open({
      answers,
      path: "/library",
      permissions: ["clipboard-read", "clipboard-write"],
    });
    await tile(page, "p-old")
      .getByRole("button", { name: text("دانلود و نصب") })
      .click();
    const dialog = page.locator("[data-install-dialog]");
    await dialog.locator("[data-blocked=legacy]").getByText(text("نصب خودکار بهزودی")).waitFor();
    // The closed button is out of reach, not only greyed.
    expect(await dialog.getByRole("button", { name: text("نصب", true) }).count()).toBe(0);
    await dialog.locator("[data-install-guide=pc]").waitFor();
    await dialog.getByRole("button", { name: text("کپی همه لینکها (۲)") }).click();
    await dialog.getByRole("button", { name: text("کپی شد") }).waitFor();
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(
      "https://dl.example.test/a\nhttps://dl.example.test/b",
    );
    await dialog.locator("[data-link=a]").getByRole("button").first().click();
    await expect
      .poll(async () => (await callsOf("open_external")).map((c) => c.args))
      .toEqual([{ url: "https://dl.example.test/a" }]);
    expect((await callsOf("api_get_download_links")).map((c) => c.args)).toEqual([{ productId: "p-old" }]);
  });

  it("shows one link without the copy-all button, and tells when opening it failed", async () => {
    const answers = {
      ...library(entry("p-old", { installable: false, installBlockedReason: "legacy" })),
    };
    const { page } = await open({
      answers,
      errors: { open_external: "upstream error: x" },
      path: "/library",
    });
    await tile(page, "p-old")
      .getByRole("button", { name: text("دانلود و نصب") })
      .click();
    const dialog = page.locator("[data-install-dialog]");
    await dialog.locator("[data-link]").waitFor();
    expect(await dialog.getByRole("button", { name: text("کپی همه لینکها") }).count()).toBe(0);
    await dialog.locator("[data-link] button").first().click();
    await toastOf(page, "باز کردن لینک ناموفق بود.").waitFor();
  });

  it("shows the installed record of a tile", async () => {
    const answers = {
      ...library(entry("p-done")),
      installs_list: [
        {
          productId: "p-done",
          version: "1.0.0",
          component: null,
          gameDir: "/g",
          files: [],
          backedUp: [],
          installedAtUnix: 1,
        },
      ],
    };
    const { page } = await open({ answers, path: "/library" });
    await tile(page, "p-done").getByText(text("فارسیساز نصب شده")).waitFor();
    expect(await tile(page, "p-done").locator("bdi[dir=ltr]").count()).toBe(0);
  });

  it.each([
    ["fails to load", { errors: { api_get_library: "network error" } }, "بارگذاری کتابخانه ناموفق بود"],
    ["is empty", { answers: { api_get_library: { items: [] } } }, "کتابخانه شما خالی است"],
  ])("says so when the library %s", async (_name, options, title) => {
    const { page } = await open({
      ...options,
      answers: { auth_current_user: sampleUser(), ...("answers" in options ? options.answers : {}) },
      path: "/library",
    });
    await page.getByText(text(title)).waitFor();
  });
});

describe("the downloads page", () => {
  it("is a notice without data", async () => {
    const { page, calls } = await open({ answers: { auth_current_user: sampleUser() }, path: "/downloads" });
    const screen = page.locator("[data-screen=DownloadsScreen]");
    await screen.getByText(text("دانلودی در جریان نیست")).waitFor();
    await screen.getByText(text("بهزودی", true)).waitFor();
    expect((await calls()).map((c) => c.cmd).filter((c) => c.startsWith("download"))).toEqual([]);
  });

  it("keeps the tiles it shows when a later refresh of the library fails", async () => {
    const { page, callsOf } = await open({ answers: mixed, path: "/library" });
    await tiles(page).first().waitFor();
    await fake.setError(page, "api_get_library", "network error");
    // Every visit asks again: away and back, as the rail does it.
    for (const to of ["/", "/library"]) {
      await page.evaluate((p) => {
        history.pushState({}, "", p);
        dispatchEvent(new PopStateEvent("popstate"));
      }, to);
    }
    // The refresh and its one retry, a second later.
    await expect.poll(async () => (await callsOf("api_get_library")).length, { timeout: 20_000 }).toBe(3);
    // Once both have failed, the page draws the outcome in the next frames.
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    expect(await page.getByText(text("بارگذاری کتابخانه ناموفق بود")).count()).toBe(0);
    expect(await shownIds(page)).toEqual(["p-kitab", "p-joined", "p-mobile"]);
  });
});
