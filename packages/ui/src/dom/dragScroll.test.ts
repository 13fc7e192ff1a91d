import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { dragScroll } from "./dragScroll";

type Handler = (event: Record<string, unknown>) => void;

/** Just enough of an element for the rail: listeners, a scroll offset and pointer capture. */
function fakeRail() {
  const handlers = new Map<string, Handler[]>();
  let captured: number | null = null;
  const el = {
    scrollLeft: 500,
    addEventListener: (type: string, h: Handler) => handlers.set(type, [...(handlers.get(type) ?? []), h]),
    removeEventListener: (type: string, h: Handler) =>
      handlers.set(
        type,
        (handlers.get(type) ?? []).filter((x) => x !== h),
      ),
    setPointerCapture: (id: number) => void (captured = id),
    hasPointerCapture: (id: number) => captured === id,
    releasePointerCapture: () => void (captured = null),
  };
  const fire = (type: string, fields: Record<string, unknown> = {}) => {
    const event = {
      pointerType: "mouse",
      pointerId: 1,
      clientX: 0,
      prevented: false,
      stopped: false,
      preventDefault() {
        this.prevented = true;
      },
      stopPropagation() {
        this.stopped = true;
      },
      ...fields,
    };
    (handlers.get(type) ?? []).forEach((h) => h(event));
    return event;
  };
  return { el, fire, captured: () => captured, listeners: () => [...handlers.values()].flat().length };
}

beforeEach(() => {
  vi.stubGlobal("requestAnimationFrame", () => 0);
  vi.stubGlobal("cancelAnimationFrame", () => {});
});
afterEach(() => {
  vi.unstubAllGlobals();
});

describe("dragScroll", () => {
  it("treats a move of 8 px as a click", () => {
    const rail = fakeRail();
    dragScroll(rail.el as unknown as HTMLElement);
    rail.fire("pointerdown", { clientX: 100 });
    rail.fire("pointermove", { clientX: 92 });
    rail.fire("pointerup", { clientX: 92 });
    expect(rail.el.scrollLeft).toBe(500);
    expect(rail.fire("click").prevented).toBe(false);
  });

  it("scrolls with a drag of 9 px and swallows the click that ends it", () => {
    const rail = fakeRail();
    dragScroll(rail.el as unknown as HTMLElement);
    rail.fire("pointerdown", { clientX: 100 });
    rail.fire("pointermove", { clientX: 91 });
    expect(rail.captured()).toBe(1);
    expect(rail.el.scrollLeft).toBe(509);
    rail.fire("pointerup", { clientX: 91 });
    const click = rail.fire("click");
    expect(click.prevented && click.stopped).toBe(true);
    expect(rail.fire("click").prevented).toBe(false);
  });

  it("ignores touch and pen, and removes every listener it added", () => {
    const rail = fakeRail();
    const remove = dragScroll(rail.el as unknown as HTMLElement);
    rail.fire("pointerdown", { clientX: 100, pointerType: "touch" });
    rail.fire("pointermove", { clientX: 50, pointerType: "touch" });
    expect(rail.el.scrollLeft).toBe(500);
    remove();
    expect(rail.listeners()).toBe(0);
  });
});
