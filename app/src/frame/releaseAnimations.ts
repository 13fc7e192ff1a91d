/**
 * Lets a script animation (`element.animate`, which the animation library uses for opacity and
 * transforms) drop its finish and cancel handlers once it has finished or been cancelled. WebKit
 * keeps every such animation, and so its handlers, alive for as long as it has a timeline: the
 * document's, for the life of the page. The library's finish handler holds the animated element,
 * and one element kept alive keeps its whole removed screen: each screen shown once with an
 * entrance stayed in memory.
 */
export function releaseFinishedAnimations(prototype: { animate: Element["animate"] } = Element.prototype) {
  const animate = prototype.animate;
  if (typeof animate !== "function") return;
  prototype.animate = function (this: Element, ...args: Parameters<Element["animate"]>) {
    const animation = animate.apply(this, args);
    // After the event has reached every handler: a handler dropped while it is being dispatched
    // would never run.
    const release = () =>
      setTimeout(() => {
        if (animation.playState !== "idle" && animation.playState !== "finished") return;
        animation.onfinish = null;
        animation.oncancel = null;
      }, 0);
    animation.addEventListener("finish", release);
    animation.addEventListener("cancel", release);
    return animation;
  };
}
