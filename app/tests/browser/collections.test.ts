import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { sampleProduct, sampleUser } from "@mavlet/ui/contract/fixtures";
import { browserSuite, runUntil, text, toastOf } from "./harness";

const { open } = browserSuite();

const money = (amount: number) => ({ amount, currency: "IRT" });
const A = sampleProduct({
  id: "p-a",
  titleEn: "Alborz — Legends",
  price: money(60_000),
  coverColor: "#aa3355",
});
const B = sampleProduct({
  id: "p-b",
  titleEn: "Bam",
  price: money(40_000),
  supporterRelease: true,
  supporterPrice: money(90_000),
});
const C = sampleProduct({ id: "p-c", titleEn: "Chabahar", price: money(0) });
const bundle = (id: string, products: unknown[], discountPercent = 17) => ({
  id,
  title: `بسته ${id}`,
  discountPercent,
  discountAmount: 0,
  position: 0,
  products,
});
const signedIn = (collections: unknown[]) => ({
  auth_current_user: sampleUser(),
  api_get_collections: { items: collections },
});

const decks = (page: Page) => page.locator("[data-collection]");

describe("the bundles of the home page", () => {
  it.each([
    [3, true],
    [4, false],
  ])("with %i bundles the first spans both columns: %s", async (count, spans) => {
    const all = ["a", "b", "c", "d", "e"].slice(0, count).map((id) => bundle(id, [A, B]));
    const { page } = await open({ answers: signedIn(all) });
    await decks(page).first().waitFor();
    expect(await decks(page).count()).toBe(count);
    const widths = await decks(page).evaluateAll((els) => els.map((e) => e.getBoundingClientRect().width));
    expect(widths[0]! > widths[1]! * 1.5).toBe(spans);
  });

  it("shows four of more bundles and nothing without any", async () => {
    const all = ["a", "b", "c", "d", "e", "f"].map((id) => bundle(id, [A, B]));
    const { page } = await open({ answers: signedIn(all) });
    await decks(page).first().waitFor();
    expect(await decks(page).count()).toBe(4);
    const empty = await open({ answers: signedIn([]) });
    await empty.page.locator("[data-screen=HomeScreen]").waitFor();
    expect(await empty.page.locator("[data-collections-section]").count()).toBe(0);
  });

  it("states the saving and both totals, and adds the whole bundle to the cart at once", async () => {
    const { page } = await open({ answers: signedIn([bundle("a", [A, B, C])]) });
    const deck = decks(page).first();
    // 100,000 toman at 17 percent off, floored per product: 83,000; shown as more than 15 percent.
    expect(await deck.locator("[data-bundle-line]").textContent()).toMatch(
      text("۳ فارسیساز رو با بیش از ۱۵ درصد تخفیف با هم بخر", true),
    );
    expect(await deck.locator("[data-bundle-totals]").textContent()).toMatch(/۸۳٬۰۰۰ تومان.*۱۰۰٬۰۰۰ تومان/);
    await deck.getByRole("button", { name: text("افزودن مجموعه به سبد خرید") }).click();
    await toastOf(page, "محصولات مجموعه به سبد خرید افزوده شد.").waitFor();
    expect(await page.locator("[data-cart-count]").textContent()).toBe("۳");
    const stored = JSON.parse((await page.evaluate(() => localStorage.getItem("mavlet-cart")))!);
    expect(
      stored.state.items.map((l: { productId: string; price: number; supporter: boolean }) => [
        l.productId,
        l.price,
        l.supporter,
      ]),
    ).toEqual([
      ["p-a", 60_000, false],
      ["p-b", 90_000, true],
      ["p-c", 0, false],
    ]);
  });

  it("deals its front card every few seconds, the old front playing its deal for a second", async () => {
    // Every wait between two deals is then 3 + 0.5 × 3 seconds.
    const { page } = await open({
      answers: signedIn([bundle("a", [A, B, C])]),
      stoppedClock: true,
      random: 0.5,
    });
    const deck = decks(page).first();
    // The bundles sit below the fold of the home page: bring the deck on screen first.
    await runUntil(page, deck);
    await deck.scrollIntoViewIfNeeded();
    // The first wait begins when the deck comes on screen, at most one step before this returns.
    await runUntil(page, page.locator("[data-collection][data-dealing]"));
    const seats = () =>
      deck.locator("[data-seat]").evaluateAll((els) => els.map((e) => e.getAttribute("data-seat")));
    expect(await seats()).toEqual(["0", "1", "2"]);
    await page.clock.runFor(4_500);
    expect(await deck.getAttribute("data-front")).toBe("1");
    expect(await deck.locator(".deck-dealing").count()).toBe(1);
    // The dealt card stays in front, on top, until its deal has played.
    expect(await seats()).toEqual(["0", "0", "1"]);
    await page.clock.runFor(1_000);
    expect(await deck.locator(".deck-dealing").count()).toBe(0);
    expect(await seats()).toEqual(["2", "0", "1"]);
    expect(await deck.getAttribute("data-front")).toBe("1");
    await page.clock.runFor(3_500);
    expect(await deck.getAttribute("data-front")).toBe("2");
  });

  it("does not deal a deck of one product", async () => {
    const { page } = await open({ answers: signedIn([bundle("a", [A])]), stoppedClock: true, random: 0.5 });
    const deck = decks(page).first();
    await runUntil(page, deck);
    await page.clock.runFor(20_000);
    expect(await deck.getAttribute("data-front")).toBe("0");
    expect(await deck.locator(".deck-dealing").count()).toBe(0);
  });
});
