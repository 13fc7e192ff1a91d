export interface MarqueeWatch {
  refresh: () => void;
  stop: () => void;
}

const MARQUEES = ".title-marquee, .credits-marquee";
const RUNS = ".title-marquee-run, .credits-marquee-run";
/** Endless animations of their own: the rings, drifting strips and the newest timeline dot's ping. */
const STRIPS =
  ".top-pick-ring, .poster-wall-col, .cat-strip-track, .timeline-item[data-newest] .timeline-dot";

/**
 * Keeps "data-still" on every animated element that is off screen or, for a marquee, whose title
 * fits, so only visible overflowing titles and strips cost animation frames: an endless animation
 * far below the fold still makes the webview update the page on every frame.
 */
export function watchMarquees(root: Document | Element = document): MarqueeWatch {
  if (typeof IntersectionObserver === "undefined") return { refresh: () => {}, stop: () => {} };

  const host: Element = root instanceof Document ? root.body : root;
  const near = new WeakMap<Element, boolean>();
  // Each watched element with the run observed beside it; an element that leaves the page is let go
  // at the next rescan, or every screen shown would stay in memory for the life of the page.
  const tracked = new Map<Element, HTMLElement | null>();

  const runOf = (el: Element): HTMLElement | null =>
    el.matches(STRIPS)
      ? (el as HTMLElement)
      : ((Array.from(el.children).find((c) => c.matches(RUNS)) as HTMLElement | undefined) ?? null);

  const evaluate = (el: Element) => {
    const run = runOf(el);
    if (!run) return;
    let still = !near.get(el);
    if (!still && el.matches(MARQUEES)) {
      still = run.scrollWidth <= (el as HTMLElement).clientWidth + 1;
    }
    if (still) run.setAttribute("data-still", "");
    else run.removeAttribute("data-still");
  };

  const intersection = new IntersectionObserver(
    (entries) => {
      for (const entry of entries) {
        near.set(entry.target, entry.isIntersecting);
        evaluate(entry.target);
      }
    },
    { rootMargin: "200px 0px 200px 0px" },
  );
  const resize =
    typeof ResizeObserver === "undefined"
      ? null
      : new ResizeObserver((entries) => {
          for (const entry of entries) {
            const el = entry.target.matches(RUNS) ? entry.target.parentElement : entry.target;
            if (el) evaluate(el);
          }
        });

  const forget = (el: Element, run: HTMLElement | null) => {
    intersection.unobserve(el);
    resize?.unobserve(el);
    if (run) resize?.unobserve(run);
    near.delete(el);
    tracked.delete(el);
  };

  const scan = () => {
    tracked.forEach((run, el) => {
      if (!el.isConnected) forget(el, run);
    });
    host.querySelectorAll(`${MARQUEES}, ${STRIPS}`).forEach((el) => {
      if (tracked.has(el)) return;
      const run = runOf(el);
      const ownRun = run && run !== el ? run : null;
      tracked.set(el, ownRun);
      intersection.observe(el);
      resize?.observe(el);
      if (ownRun) resize?.observe(ownRun);
    });
  };

  let frame = 0;
  const mutation = new MutationObserver(() => {
    if (frame) return;
    frame = requestAnimationFrame(() => {
      frame = 0;
      scan();
    });
  });
  mutation.observe(host, { childList: true, subtree: true });

  const onHover = (event: Event) => {
    const target = event.target as Element | null;
    const marquee = target?.closest?.(".title-marquee");
    if (!marquee) return;
    const run = runOf(marquee);
    if (!run || run.hasAttribute("data-still")) return;
    if (run.getAnimations().some((a) => a.playState === "running")) return;
    // Dropping and restoring the animation name makes the browser start the walk again.
    run.style.animationName = "none";
    void run.offsetWidth;
    run.style.animationName = "";
  };
  host.addEventListener("pointerover", onHover);

  scan();

  return {
    refresh: () => {
      scan();
      tracked.forEach((_run, el) => evaluate(el));
    },
    stop: () => {
      intersection.disconnect();
      resize?.disconnect();
      mutation.disconnect();
      if (frame) cancelAnimationFrame(frame);
      host.removeEventListener("pointerover", onHover);
      tracked.forEach((_run, el) => runOf(el)?.removeAttribute("data-still"));
      tracked.clear();
    },
  };
}
