import { describe, expect, it } from "vitest";
import { asCommandError, failureMessage, persianFailureMessage } from "./errors";

describe("asCommandError", () => {
  it("returns a service error unchanged", () => {
    const error = { code: "NOT_FOUND", message: "پیدا نشد", details: null };
    expect(asCommandError(error)).toBe(error);
  });

  it.each([["network error"], [{ code: 404, message: "x" }], [{ code: "X" }], [null], [undefined], [42]])(
    "returns null for %j",
    (value) => {
      expect(asCommandError(value)).toBeNull();
    },
  );
});

describe("failure messages", () => {
  it("shows the service's message, else the screen's fallback", () => {
    expect(failureMessage({ code: "X", message: "پیام" }, "پیش‌فرض")).toBe("پیام");
    expect(failureMessage("upstream error: catalog failed: 502 Bad Gateway", "پیش‌فرض")).toBe("پیش‌فرض");
  });

  it.each([
    [{ code: "POLL_CLOSED", message: " رأی‌گیری بسته است " }, "رأی‌گیری بسته است"],
    ["خطای شبکه", "خطای شبکه"],
    [new Error("رأی شما ثبت نشد"), "رأی شما ثبت نشد"],
    ["network error", "fallback"],
    [new Error("api error: POLL_CLOSED"), "fallback"],
    [null, "fallback"],
  ])("the poll shows %j as %j", (value, shown) => {
    expect(persianFailureMessage(value, "fallback")).toBe(shown);
  });
});
