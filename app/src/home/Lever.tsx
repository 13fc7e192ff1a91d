import { useEffect, useRef, type KeyboardEvent, type PointerEvent } from "react";
import { animateSingleValue, useReducedMotion } from "motion/react";
import { DiceIcon } from "@mavlet/ui";
import { homeTexts as T } from "./texts";

const TRAVEL = 62;
const PULLS_AT = 34;
const ELASTIC = 0.04;
const SPRING = { type: "spring", stiffness: 480, damping: 26 } as const;

/** Where the knob stands for a drag of `dy`: free within its track, barely beyond it. */
export const knobOffset = (dy: number) =>
  dy < 0 ? dy * ELASTIC : dy > TRAVEL ? TRAVEL + (dy - TRAVEL) * ELASTIC : dy;

/**
 * The picker's lever. Dragging the knob down past 34 px and letting go pulls, and so does the
 * keyboard; a plain click does not, so a stray click never spins the reels.
 */
export function Lever({ disabled, hint, onPull }: { disabled: boolean; hint: boolean; onPull: () => void }) {
  const knob = useRef<HTMLButtonElement>(null);
  const drag = useRef<{ id: number; startY: number; y: number } | null>(null);
  const motion = useRef<{ stop: () => void } | null>(null);
  const reduced = useReducedMotion() ?? false;

  const place = (y: number) => {
    if (knob.current) knob.current.style.transform = `translateY(${y}px)`;
  };
  const settle = (from: number) => {
    motion.current?.stop();
    motion.current = animateSingleValue(from, 0, { ...SPRING, onUpdate: place });
  };
  useEffect(() => () => motion.current?.stop(), []);

  const down = (event: PointerEvent<HTMLButtonElement>) => {
    if (disabled) return;
    motion.current?.stop();
    event.currentTarget.setPointerCapture(event.pointerId);
    drag.current = { id: event.pointerId, startY: event.clientY, y: 0 };
  };
  const move = (event: PointerEvent<HTMLButtonElement>) => {
    const d = drag.current;
    if (!d || d.id !== event.pointerId) return;
    d.y = knobOffset(event.clientY - d.startY);
    place(d.y);
  };
  const up = (event: PointerEvent<HTMLButtonElement>) => {
    const d = drag.current;
    if (!d || d.id !== event.pointerId) return;
    drag.current = null;
    settle(d.y);
    if (d.y >= PULLS_AT && !disabled) onPull();
  };
  const key = (event: KeyboardEvent<HTMLButtonElement>) => {
    if (event.key !== "Enter" && event.key !== " ") return;
    event.preventDefault();
    if (disabled || event.repeat) return;
    onPull();
    if (reduced) return;
    motion.current?.stop();
    motion.current = animateSingleValue(0, TRAVEL, {
      duration: 0.12,
      onUpdate: place,
      onComplete: () => settle(TRAVEL),
    });
  };

  return (
    <div className="flex flex-col items-center gap-1.5">
      <div className="lever-track relative h-[calc(62px+3rem)] w-12 rounded-full p-1">
        <button
          ref={knob}
          type="button"
          aria-label={T.lever}
          title={T.leverTitle}
          disabled={disabled}
          onPointerDown={down}
          onPointerMove={move}
          onPointerUp={up}
          onPointerCancel={up}
          onKeyDown={key}
          className="lever-knob grid size-10 touch-none place-items-center rounded-full text-white"
          data-hint={hint ? "" : undefined}
        >
          <DiceIcon className="size-5" />
        </button>
      </div>
      <span className="text-xs font-bold text-[var(--text-muted)]">{T.pull}</span>
    </div>
  );
}
