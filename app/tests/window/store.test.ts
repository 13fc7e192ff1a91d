import { Key } from "selenium-webdriver";
import { describe, expect, test } from "./fixture";
import type { Launcher } from "./launcher";

/** The headers of the home screen's sections, each shown only when the service's data fills it. */
const HOME_SECTIONS = [
  "تازه‌منتشرشده‌ها",
  "محبوب‌ترین فارسی‌سازها",
  "بسته‌های اقتصادی",
  "امشب چی بازی کنیم؟",
  "دیوار اکتشاف",
  "رایگان، برای شروع",
  "تازه‌ها و به‌روزرسانی‌ها",
];

/** The local service's packs with "of" in a name. */
const WITH_OF = ["demo-game", "desert-shadows", "secret-garden", "survival-isle", "epic-of-pars"];

async function waitFor(app: Launcher, what: string, check: () => Promise<boolean>): Promise<void> {
  await app.session.wait(check, 15_000, undefined, 100).catch((error: unknown) => {
    throw new Error(`waited for ${what}`, { cause: error });
  });
}

const waitForLocation = (app: Launcher, location: string) =>
  waitFor(app, `the address ${location}`, async () => (await app.location()) === location);

const cardIds = async (app: Launcher) =>
  (
    await app.session.executeScript<string[]>(
      "return [...document.querySelectorAll('[data-product-card]')].map((c) => c.dataset.productCard)",
    )
  ).sort();

/** Waits until the result grid holds exactly these products, in any order. */
const waitForCards = (app: Launcher, ids: string[]) =>
  waitFor(
    app,
    `the cards ${ids.join(" ")}`,
    async () => (await cardIds(app)).join(" ") === [...ids].sort().join(" "),
  );

describe("the store front in the launcher's window", () => {
  test("from home: searches for a pack, filters by a genre and opens the product", async ({ app }) => {
    await app.waitForScreen("HomeScreen");
    await app.find({ role: "button", name: "اسلاید 1" });
    for (const header of HOME_SECTIONS) await app.waitForText(header);

    // The top bar's quick search asks the local service as the user types.
    await app.type("جست‌وجو", "of");
    await app.find({ role: "option", name: "Epic of Pars" });
    await app.find({ role: "option", name: "Legend of Alborz" });
    await (await app.find({ label: "جست‌وجو" })).sendKeys(Key.ENTER);
    await app.waitForScreen("SearchScreen");
    expect(await app.location()).toBe("/store/search?q=of");
    await waitForCards(app, WITH_OF);

    // The same words in the store, narrowed to one genre by its chip.
    await app.click("link", "فروشگاه");
    await app.waitForScreen("StoreScreen");
    await app.type("جست‌وجوی فارسی‌ساز", "of");
    await waitForLocation(app, "/store?q=of");
    await waitForCards(app, WITH_OF);
    // The chips follow the words too (no racing pack has "of" in its name): once they have, the
    // chip stays where it is while it is clicked.
    await waitFor(app, 'the genres of the packs with "of"', () =>
      app.session.executeScript<boolean>(`
        const titles = [...document.querySelectorAll("[data-facet-rail] a")].map((a) => a.title.replace(/\u200c/g, ""));
        return titles.includes("فیلتر «اکشن»") && !titles.includes("فیلتر «مسابقهای»");`),
    );
    await app.click("link", "اکشن");
    await waitForLocation(app, "/store?q=of&genre=action");
    await waitForCards(app, ["desert-shadows", "epic-of-pars"]);

    await app.click("link", "فارسی‌ساز Epic of Pars");
    await app.waitForScreen("ProductScreen");
    expect(await app.location()).toBe("/store/epic-of-pars");
  });
});
