import { describe, expect, it } from "vitest";
import { parseBlocks, parseInline } from "./parse";

describe("inline markup", () => {
  it("renders a link to a web address as a link, and any other link as its text only", () => {
    expect(parseInline("see [site](https://mavlet.ir) now")).toEqual([
      { t: "text", text: "see " },
      { t: "link", href: "https://mavlet.ir", text: "site" },
      { t: "text", text: " now" },
    ]);
    expect(parseInline("[click](javascript:alert(1))")).toEqual([
      { t: "text", text: "click" },
      { t: "text", text: ")" },
    ]);
  });

  it("colours with a hexadecimal colour and leaves a word with a digit as written", () => {
    expect(parseInline("[color=#ff0000]red[/color]")).toEqual([
      { t: "color", color: "#ff0000", children: [{ t: "text", text: "red" }] },
    ]);
    expect(parseInline("[color=red1]x[/color]")).toEqual([{ t: "text", text: "[color=red1]x[/color]" }]);
  });

  it("keeps bold inside a colour and does not render inside code", () => {
    expect(parseInline("[color=gold]**a**[/color] `**b**`")).toEqual([
      { t: "color", color: "gold", children: [{ t: "bold", children: [{ t: "text", text: "a" }] }] },
      { t: "text", text: " " },
      { t: "code", text: "**b**" },
    ]);
  });

  it("tries the patterns in order at the first place where one matches", () => {
    expect(parseInline("~~s~~ __u__ *i*")).toEqual([
      { t: "strike", children: [{ t: "text", text: "s" }] },
      { t: "text", text: " " },
      { t: "underline", children: [{ t: "text", text: "u" }] },
      { t: "text", text: " " },
      { t: "italic", children: [{ t: "text", text: "i" }] },
    ]);
  });

  it("keeps an image whose address is not a web address as plain text", () => {
    expect(parseInline("![a](data:image/png;base64,xx)")).toEqual([
      { t: "text", text: "![a](data:image/png;base64,xx)" },
    ]);
  });

  it("keeps markup-like text of the service as text, never as HTML", () => {
    expect(parseInline("<img src=x onerror=alert(1)>")).toEqual([
      { t: "text", text: "<img src=x onerror=alert(1)>" },
    ]);
  });
});

describe("blocks", () => {
  it("makes headings of one to three marks followed by a blank only", () => {
    const blocks = parseBlocks("# one\n#two\n#### four");
    expect(blocks[0]).toEqual({ t: "heading", level: 1, children: [{ t: "text", text: "one" }] });
    expect(blocks[1]).toEqual({ t: "paragraph", children: [{ t: "text", text: "#two #### four" }] });
  });

  it("splits a bulleted line followed by a numbered line into two lists", () => {
    expect(parseBlocks("- a\n1. b").map((b) => (b.t === "list" ? b.ordered : b.t))).toEqual([false, true]);
  });

  it("joins the lines of a paragraph with single blanks and ends it at an empty line", () => {
    expect(parseBlocks("a\r\n  b  \n\nc")).toEqual([
      { t: "paragraph", children: [{ t: "text", text: "a b" }] },
      { t: "paragraph", children: [{ t: "text", text: "c" }] },
    ]);
  });

  it("makes a figure of a lone web image and a raw paragraph of any other", () => {
    expect(parseBlocks("![cap](https://m.test/a.png)")).toEqual([
      { t: "figure", src: "https://m.test/a.png", alt: "cap" },
    ]);
    expect(parseBlocks("![cap](/local.png)")).toEqual([
      { t: "paragraph", children: [{ t: "text", text: "![cap](/local.png)" }] },
    ]);
  });

  it("ends an open list at a plain line", () => {
    expect(parseBlocks("* a\n* b\nafter").map((b) => b.t)).toEqual(["list", "paragraph"]);
  });
});
