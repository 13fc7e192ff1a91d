import { useEffect } from "react";
import { m, useMotionValue, useReducedMotion, useTransform } from "motion/react";
import { SparkleIcon, useScrollContainer } from "@mavlet/ui";

/** Blurred discs and two sparkles behind the page, drifting at their own pace as it scrolls. */
export function Parallax() {
  const container = useScrollContainer();
  const reduced = useReducedMotion() ?? false;
  // The page's scroll progress: 0 at the top, 1 at the end (and 1 when there is nothing to scroll).
  const p = useMotionValue(0);
  useEffect(() => {
    const el = container?.current;
    if (!el || reduced) return;
    const track = () => {
      const range = el.scrollHeight - el.clientHeight;
      p.set(range > 0 ? el.scrollTop / range : 1);
    };
    track();
    el.addEventListener("scroll", track, { passive: true });
    return () => el.removeEventListener("scroll", track);
  }, [container, reduced, p]);
  const discA = useTransform(p, [0, 1], ["0%", "38%"]);
  const discB = useTransform(p, [0, 1], ["0%", "-26%"]);
  const discC = useTransform(p, [0, 1], ["0%", "18%"]);
  const markA = useTransform(p, [0, 1], ["0%", "-60%"]);
  const markB = useTransform(p, [0, 1], ["0%", "-26%"]);
  const turn = useTransform(p, [0, 1], [0, 90]);
  const still = reduced ? undefined : null;
  return (
    <div aria-hidden="true" className="pointer-events-none absolute inset-0 -z-10 overflow-hidden">
      <m.span className="soft-glow parallax-disc parallax-a" style={still ?? { y: discA }} />
      <m.span className="soft-glow parallax-disc parallax-b" style={still ?? { y: discB }} />
      <m.span className="soft-glow parallax-disc parallax-c" style={still ?? { y: discC }} />
      <m.span className="parallax-mark start-[12%] top-[30%]" style={still ?? { y: markA, rotate: turn }}>
        <SparkleIcon className="size-10" />
      </m.span>
      <m.span className="parallax-mark end-[18%] top-[64%]" style={still ?? { y: markB, rotate: turn }}>
        <SparkleIcon className="size-7" />
      </m.span>
    </div>
  );
}
