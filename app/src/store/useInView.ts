import { useEffect, useState, type RefObject } from "react";
import { useScrollContainer } from "@mavlet/ui";

/**
 * Whether an element is inside the frame's scroll area, widened (or narrowed) by `rootMargin`. The
 * scroll container is the root: an element below its fold is clipped by it, so a margin measured
 * against the window alone would never see it coming. With `once`, it stays true after the first time.
 */
export function useInView(
  ref: RefObject<Element | null>,
  {
    rootMargin = "0px",
    once = false,
    initial = false,
  }: { rootMargin?: string; once?: boolean; initial?: boolean } = {},
): boolean {
  const container = useScrollContainer();
  const [inView, setInView] = useState(initial);
  const done = once && inView;
  useEffect(() => {
    const el = ref.current;
    if (!el || done || typeof IntersectionObserver === "undefined") return;
    const observer = new IntersectionObserver((entries) => setInView(entries.some((e) => e.isIntersecting)), {
      root: container?.current ?? null,
      rootMargin,
    });
    observer.observe(el);
    return () => observer.disconnect();
  }, [ref, container, rootMargin, done]);
  return inView;
}
