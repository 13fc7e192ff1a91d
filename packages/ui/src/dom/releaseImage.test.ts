import { describe, expect, it } from "vitest";
import { releaseImageOnUnmount } from "./releaseImage";

/** Just enough of an element for the ref: a tag, attributes, a parent and its sources. */
interface FakeElement {
  tagName: string;
  parentElement: FakeElement | null;
  complete: boolean;
  attrs: Map<string, string>;
  removeAttribute(name: string): void;
  querySelectorAll(selector: string): FakeElement[];
}

function fakeElement(tagName: string, attributes: Record<string, string>, children: FakeElement[] = []) {
  const attrs = new Map(Object.entries(attributes));
  const el: FakeElement = {
    tagName,
    parentElement: null,
    complete: false,
    attrs,
    removeAttribute: (name) => void attrs.delete(name),
    querySelectorAll: (selector) => children.filter((child) => child.tagName.toLowerCase() === selector),
  };
  for (const child of children) child.parentElement = el;
  return el;
}

function mounted(complete: boolean, inPicture: boolean) {
  const img = fakeElement("IMG", { src: "a.jpg", srcset: "a.jpg 1x, b.jpg 2x", alt: "x" });
  img.complete = complete;
  const source = fakeElement("SOURCE", { srcset: "a.webp", type: "image/webp" });
  if (inPicture) fakeElement("PICTURE", {}, [source, img]);
  const cleanup = releaseImageOnUnmount(img as unknown as HTMLImageElement);
  return { img, source, cleanup };
}

describe("releaseImageOnUnmount", () => {
  it.each([
    { what: "an image still loading, in a picture", complete: false, inPicture: true, released: true },
    { what: "an image still loading, on its own", complete: false, inPicture: false, released: true },
    { what: "an image already shown", complete: true, inPicture: true, released: false },
  ])("on unmount, $what: released $released", ({ complete, inPicture, released }) => {
    const { img, source, cleanup } = mounted(complete, inPicture);
    expect(img.attrs.has("src")).toBe(true);
    cleanup!();
    expect([img.attrs.has("src"), img.attrs.has("srcset")]).toEqual([!released, !released]);
    expect(img.attrs.get("alt")).toBe("x");
    expect(source.attrs.has("srcset")).toBe(!(released && inPicture));
  });

  it("does nothing for React's call with no element", () => {
    expect(releaseImageOnUnmount(null)).toBeUndefined();
  });
});
