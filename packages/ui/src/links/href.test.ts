import { describe, expect, it } from "vitest";
import { classifyHref, isHttpsUrl, safeHttpUrl } from "./href";

describe("classifyHref", () => {
  it.each([
    ["/store/p-1", { kind: "internal", to: "/store/p-1" }],
    ["/store/browse?kind=tag&value=a%20b", { kind: "internal", to: "/store/browse?kind=tag&value=a%20b" }],
    ["  /library  ", { kind: "internal", to: "/library" }],
    ["https://mavlet.ir/a", { kind: "external", url: "https://mavlet.ir/a" }],
    ["//evil.example/x", { kind: "none" }],
    ["/\\evil.example", { kind: "none" }],
    ["/\t/evil.example", { kind: "none" }],
    ["javascript:alert(1)", { kind: "none" }],
    ["JavaScript:alert(1)", { kind: "none" }],
    ["http://mavlet.ir", { kind: "none" }],
    ["data:text/html,x", { kind: "none" }],
    ["mailto:a@b.c", { kind: "none" }],
    ["https://user:pw@mavlet.ir", { kind: "none" }],
    ["store", { kind: "none" }],
    ["", { kind: "none" }],
    [null, { kind: "none" }],
  ])("%j", (href, target) => {
    expect(classifyHref(href)).toEqual(target);
  });
});

describe("web addresses", () => {
  it("lets markdown use http and https in any case, and the opener https alone", () => {
    expect(safeHttpUrl("HTTP://x.test")).toBe(true);
    expect(safeHttpUrl("ftp://x.test")).toBe(false);
    expect(isHttpsUrl("HTTPS://x.test/a")).toBe(true);
    expect(isHttpsUrl("http://x.test")).toBe(false);
  });
});
