import { describe, expect, it } from "vitest";
import { nextPageAfter } from "./queries";

describe("nextPageAfter", () => {
  it.each([
    [1, 20, 45, 2],
    [2, 20, 45, 3],
    [3, 20, 45, undefined],
    [2, 20, 40, undefined],
    [1, 24, 0, undefined],
  ])("page %i of size %i in a list of %i: next %s", (page, size, total, next) => {
    expect(nextPageAfter(page, size, total)).toBe(next);
  });
});
