import { describe, expect, it } from "vitest";
import { titleParts } from "./pageHeader";

describe("titleParts", () => {
  it.each([
    ["a pack of a Latin name", "فارسی\u200cساز Legend of Alborz", "فارسی\u200cساز ", "Legend of Alborz"],
    ["a Persian lead-in of two words", "فارسی\u200cساز ۲ Star Fleet", "فارسی\u200cساز ۲ ", "Star Fleet"],
    [
      "a name with Persian words after the Latin ones",
      "فارسی\u200cساز Pars: نسخه کامل",
      "فارسی\u200cساز ",
      "Pars: نسخه کامل",
    ],
    ["a Persian title alone", "کیف پول", "", "کیف پول"],
    [
      "a pack of a Persian name",
      "فارسی\u200cساز افسانه\u200cی البرز",
      "",
      "فارسی\u200cساز افسانه\u200cی البرز",
    ],
    ["a Latin title alone", "Cannot install", "", "Cannot install"],
    ["a Latin title with a Persian word in it", "Install fails on نسخه ۲", "", "Install fails on نسخه ۲"],
    ["Latin glued to the Persian word", "فارسی\u200cسازAlborz", "", "فارسی\u200cسازAlborz"],
    ["nothing", "", "", ""],
  ])("%s", (_case, title, lead, name) => {
    expect(titleParts(title)).toEqual({ lead, name });
  });
});
