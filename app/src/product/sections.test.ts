import { describe, expect, it } from "vitest";
import { activeSection, creditsDuration, guideSections } from "./sections";

describe("the page guide", () => {
  it("lists the team only with credits or a dated changelog entry", () => {
    const all = ["gallery", "genres", "details", "team", "editions", "faq", "related", "comments"];
    expect(guideSections({ credits: [{ role: "r", names: [] }], changelog: [] })).toEqual(all);
    expect(guideSections({ credits: [], changelog: [{ date: "2024", changes: [] }] })).toEqual(all);
    expect(guideSections({ credits: [], changelog: [{ date: "", changes: ["x"] }] })).toEqual(
      all.filter((s) => s !== "team"),
    );
  });

  it("marks the last section past the line, the last at the end, else the first", () => {
    const boxes = [
      { id: "gallery", top: 200 },
      { id: "genres", top: 300 },
      { id: "details", top: 900 },
    ] as const;
    expect(activeSection(boxes, 100, false)).toBe("gallery");
    expect(activeSection(boxes, 180, false)).toBe("genres");
    expect(activeSection(boxes, 780, false)).toBe("details");
    expect(activeSection(boxes, 100, true)).toBe("details");
    expect(activeSection([], 0, false)).toBeNull();
  });

  it.each([
    [["ab"], 6],
    [Array(12).fill("نگار رضایی"), 18],
    [Array(10).fill("نگار رضایی"), 16.8],
    [["نگار رضایی", "امید کاظمی", "سپیده مرادی", "لیلا احمدی"], 6.9],
  ])("walks credits %j in %f seconds", (names, seconds) => {
    expect(creditsDuration(names)).toBe(seconds);
  });
});
