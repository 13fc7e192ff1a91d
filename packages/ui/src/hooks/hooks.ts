import { useEffect, useRef, useState, type PointerEvent } from "react";
import {
  animateSingleValue,
  useMotionTemplate,
  useMotionValue,
  useReducedMotion,
  useSpring,
} from "motion/react";

/** False during the first render, true once the component has mounted. */
export function useMounted(): boolean {
  const [mounted, setMounted] = useState(false);
  useEffect(() => setMounted(true), []);
  return mounted;
}

/** False until `ms` have passed since mount. */
export function useTimeoutReached(ms: number): boolean {
  const [reached, setReached] = useState(false);
  useEffect(() => {
    const timer = setTimeout(() => setReached(true), ms);
    return () => clearTimeout(timer);
  }, [ms]);
  return reached;
}

export function useDebouncedValue<T>(value: T, delay = 300): T {
  const [debounced, setDebounced] = useState(value);
  useEffect(() => {
    const timer = setTimeout(() => setDebounced(value), delay);
    return () => clearTimeout(timer);
  }, [value, delay]);
  return debounced;
}

/**
 * The number to show while a value counts up to its new level; a change during the animation
 * starts again from the previous target, and reduced motion shows the value at once.
 */
export function useCountUp(value: number, duration = 0.8, delay = 0, from?: number): number {
  const reduced = useReducedMotion();
  const target = useRef(from ?? 0);
  const [shown, setShown] = useState(reduced ? value : (from ?? 0));
  useEffect(() => {
    const start = target.current;
    target.current = value;
    if (reduced) {
      setShown(value);
      return;
    }
    const controls = animateSingleValue(start, value, {
      duration,
      delay,
      onUpdate: (v) => setShown(Math.round(v)),
    });
    return () => controls.stop();
  }, [value, duration, delay, reduced]);
  return reduced ? value : shown;
}

export function useMagnet(strength = 8) {
  const reduced = useReducedMotion() ?? false;
  const spring = { stiffness: 300, damping: 20, mass: 0.5 };
  const rawX = useMotionValue(0);
  const rawY = useMotionValue(0);
  const x = useSpring(rawX, spring);
  const y = useSpring(rawY, spring);
  const onPointerMove = (event: PointerEvent<HTMLElement>) => {
    if (reduced) return;
    const box = event.currentTarget.getBoundingClientRect();
    if (box.width === 0 || box.height === 0) return;
    rawX.set(((event.clientX - box.left) / box.width - 0.5) * strength);
    rawY.set(((event.clientY - box.top) / box.height - 0.5) * strength);
  };
  const onPointerLeave = () => {
    rawX.set(0);
    rawY.set(0);
  };
  return { x, y, onPointerMove, onPointerLeave, enabled: !reduced };
}

export function useGlare() {
  const reduced = useReducedMotion() ?? false;
  const gx = useMotionValue(50);
  const gy = useMotionValue(50);
  const glareBg = useMotionTemplate`radial-gradient(55% 55% at ${gx}% ${gy}%, rgba(255,255,255,.18), transparent 70%)`;
  const onPointerMove = (event: PointerEvent<HTMLElement>) => {
    if (reduced) return;
    const box = event.currentTarget.getBoundingClientRect();
    if (box.width === 0 || box.height === 0) return;
    gx.set(((event.clientX - box.left) / box.width) * 100);
    gy.set(((event.clientY - box.top) / box.height) * 100);
  };
  const onPointerLeave = () => {
    gx.set(50);
    gy.set(50);
  };
  return { glareBg, onPointerMove, onPointerLeave, enabled: !reduced };
}
