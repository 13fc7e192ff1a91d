import { By, until } from "selenium-webdriver";
import { describe, expect, markPollInvited, signIn, test, waitForFrame } from "./fixture";

const WAIT_MS = 15_000;
const RETRACT = "برداشتن از انتخاب‌های من";

describe("the poll in the launcher's window", () => {
  test("invites to the open round, takes a vote and gives it back", async ({ launcher }) => {
    await markPollInvited(launcher, false);
    await signIn(launcher);
    await waitForFrame(launcher);
    // The first sign-in since the round opened: the invitation comes by itself.
    await launcher.find({ text: "دوست داری کدوم بازی رو زودتر فارسی کنیم؟" });
    await launcher.click("button", "ورود به صفحه نظرسنجی");
    await launcher.waitForScreen("PollScreen");
    expect(await launcher.location()).toBe("/poll");
    // The demo account has five choices, one of them spent.
    await launcher.find({ text: "۱ از ۵", within: "[data-meter-used]" });

    const id = await launcher.session.executeScript<string>(
      "return document.querySelector('[data-poll-title]:not([data-chosen])').dataset.pollTitle",
    );
    const card = `[data-poll-title="${id}"]`;
    await launcher.click("button", "افزودن به انتخاب‌های من", card);
    // At once, before the service answers; then the button waits for the answer.
    await launcher.find({ text: "۲ از ۵", within: "[data-meter-used]" });
    const retract = await launcher.find({ role: "button", name: RETRACT, within: card });
    await launcher.session.wait(until.elementIsEnabled(retract), WAIT_MS);

    // The service holds the vote: after a reload its own view lists it among the user's choices.
    await launcher.reload();
    await launcher.waitForScreen("PollScreen");
    await launcher.find({ text: "۲ از ۵", within: "[data-meter-used]" });
    await launcher.click("button", "فقط انتخاب‌های من");
    await launcher.find({ text: "۲ بازی", within: "[data-poll-count]" });
    const chosen = await launcher.session.findElement(By.css(card));

    await launcher.click("button", RETRACT, card);
    await launcher.find({ text: "۱ از ۵", within: "[data-meter-used]" });
    // Only the service's answer takes the title out of the user's own choices.
    await launcher.session.wait(until.stalenessOf(chosen), WAIT_MS);
    await launcher.find({ text: "۱ بازی", within: "[data-poll-count]" });
    await launcher.find({ text: "۱ از ۵", within: "[data-meter-used]" });
  });
});
