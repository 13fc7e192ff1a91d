import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { releaseFinishedAnimations } from "./releaseAnimations";

/** An animation as the page's `animate` returns it: events, a play state and its two handlers. */
class FakeAnimation extends EventTarget {
  playState: AnimationPlayState = "running";
  onfinish: ((event: Event) => void) | null = null;
  oncancel: ((event: Event) => void) | null = null;
  /** As the engine does: the handler attribute runs with the listeners, in the order they came. */
  fire(type: "finish" | "cancel", playState: AnimationPlayState) {
    this.playState = playState;
    const event = new Event(type);
    (type === "finish" ? this.onfinish : this.oncancel)?.(event);
    this.dispatchEvent(event);
  }
}

function animated() {
  const created: FakeAnimation[] = [];
  const prototype = {
    animate(this: Element, ..._args: Parameters<Element["animate"]>) {
      const animation = new FakeAnimation();
      created.push(animation);
      return animation as unknown as Animation;
    },
  };
  releaseFinishedAnimations(prototype);
  const element = {} as Element;
  const animation = prototype.animate.call(element, [], 100) as unknown as FakeAnimation;
  return { animation, created };
}

beforeEach(() => void vi.useFakeTimers());
afterEach(() => void vi.useRealTimers());

describe("releaseFinishedAnimations", () => {
  it.each([
    { what: "finished", type: "finish", state: "finished", released: true },
    { what: "cancelled", type: "cancel", state: "idle", released: true },
    // Played again from its finish handler: still running, its handlers still wanted.
    { what: "finished and played again", type: "finish", state: "running", released: false },
  ] as const)("an animation $what: handlers released $released", ({ type, state, released }) => {
    const { animation, created } = animated();
    expect(created).toHaveLength(1);
    const onfinish = vi.fn();
    const oncancel = vi.fn();
    animation.onfinish = onfinish;
    animation.oncancel = oncancel;
    animation.fire(type, state);
    // The handler of the event itself has run, and is dropped only after it.
    expect(type === "finish" ? onfinish : oncancel).toHaveBeenCalledOnce();
    expect(animation.onfinish).toBe(onfinish);
    vi.runAllTimers();
    expect([animation.onfinish, animation.oncancel]).toEqual(released ? [null, null] : [onfinish, oncancel]);
  });

  it("keeps the handlers of an animation still running", () => {
    const { animation } = animated();
    const onfinish = vi.fn();
    animation.onfinish = onfinish;
    vi.runAllTimers();
    expect(animation.onfinish).toBe(onfinish);
  });
});
