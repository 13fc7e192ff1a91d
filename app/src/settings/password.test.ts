import { describe, expect, it } from "vitest";
import { passwordProblem } from "./password";

describe("passwordProblem", () => {
  it.each([
    ["", "", "", "همه\u200cی فیلدهای رمز عبور را پر کنید."],
    ["old-pass", "", "abcdefgh", "همه\u200cی فیلدهای رمز عبور را پر کنید."],
    ["old-pass", "abcdefgh", "", "همه\u200cی فیلدهای رمز عبور را پر کنید."],
    ["", "abcdefgh", "abcdefgh", "همه\u200cی فیلدهای رمز عبور را پر کنید."],
    ["old-pass", "abcdefg", "abcdefg", "رمز عبور جدید باید حداقل ۸ نویسه باشد."],
    // The length rule comes before the comparison.
    ["old-pass", "abc", "xyz", "رمز عبور جدید باید حداقل ۸ نویسه باشد."],
    ["old-pass", "abcdefgh", "abcdefgH", "تکرار رمز عبور جدید مطابقت ندارد."],
    ["old-pass", "abcdefgh", "abcdefgh", null],
    // Blanks count as typed characters.
    ["old-pass", "   abcde", "   abcde", null],
    ["old-pass", "رمز‌عبور", "رمز‌عبور", null],
  ])("%j, %j, %j: %j", (current, next, repeat, problem) => {
    expect(passwordProblem(current, next, repeat)).toBe(problem);
  });
});
