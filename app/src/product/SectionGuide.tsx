import { useEffect, useRef, useState } from "react";
import { cx, usePlatform } from "@mavlet/ui";
import { activeSection, type SectionId } from "./sections";
import { productTexts as T } from "./texts";

export const sectionElementId = (id: SectionId) => `section-${id}`;

const reducedMotion = () => window.matchMedia("(prefers-reduced-motion: reduce)").matches;

/** The page's table of contents beside it: follows the scroll, and scrolls to a section on click. */
export function SectionGuide({ sections }: { sections: SectionId[] }) {
  const { scrollContainer } = usePlatform();
  const [active, setActive] = useState<SectionId | null>(sections[0] ?? null);
  const lockUntil = useRef(0);

  useEffect(() => {
    const container = scrollContainer?.current;
    if (!container) return;
    const update = () => {
      if (Date.now() < lockUntil.current) return;
      const top = container.getBoundingClientRect().top;
      const boxes = sections.flatMap((id) => {
        const el = document.getElementById(sectionElementId(id));
        return el ? [{ id, top: el.getBoundingClientRect().top }] : [];
      });
      const atEnd = container.scrollTop + container.clientHeight >= container.scrollHeight - 4;
      setActive(activeSection(boxes, top, atEnd));
    };
    // The user's own wheel or touch takes over from a click's smooth scroll at once.
    const unlock = () => {
      lockUntil.current = 0;
    };
    container.addEventListener("scroll", update, { passive: true });
    container.addEventListener("wheel", unlock, { passive: true });
    container.addEventListener("touchmove", unlock, { passive: true });
    window.addEventListener("resize", update);
    update();
    return () => {
      container.removeEventListener("scroll", update);
      container.removeEventListener("wheel", unlock);
      container.removeEventListener("touchmove", unlock);
      window.removeEventListener("resize", update);
    };
  }, [scrollContainer, sections]);

  const go = (id: SectionId) => {
    const reduced = reducedMotion();
    setActive(id);
    lockUntil.current = Date.now() + (reduced ? 400 : 1200);
    document
      .getElementById(sectionElementId(id))
      ?.scrollIntoView({ behavior: reduced ? "auto" : "smooth", block: "start" });
  };

  return (
    <nav
      aria-label={T.guideTitle}
      className="glass hidden flex-col gap-1 rounded-[var(--radius-2xl)] p-3 xl:flex"
      data-section-guide=""
    >
      <p className="mb-1 text-xs font-semibold text-[var(--text-muted)]">{T.guideTitle}</p>
      {sections.map((id) => (
        <button
          key={id}
          type="button"
          aria-current={active === id ? "true" : undefined}
          onClick={() => go(id)}
          className={cx(
            "rounded-[var(--radius-chip)] px-2 py-1 text-start text-sm",
            active === id
              ? "bg-[color-mix(in_oklch,var(--primary)_18%,transparent)] text-[var(--text)]"
              : "text-[var(--text-muted)] hover:text-[var(--text)]",
          )}
        >
          {T.sections[id]}
        </button>
      ))}
    </nav>
  );
}
