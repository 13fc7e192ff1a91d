import type { Transition, Variants } from "motion/react";
import { usePlatform } from "../platform/PlatformProvider";

export const EASE: [number, number, number, number] = [0.22, 1, 0.36, 1];

/**
 * The style of a track that drifts endlessly over `seconds`: in lite mode it moves in steps, 30 a
 * second of its run (`--drift-steps`), and 10 where the window paints without layers
 * (`--drift-steps-lean`): there each step repaints the track and everything under it, and 30 of
 * them a second were a quarter of a core at rest.
 */
export function driftSteps(seconds: number): Record<"--drift-steps" | "--drift-steps-lean", number> {
  return { "--drift-steps": Math.round(seconds * 30), "--drift-steps-lean": Math.round(seconds * 10) };
}

export const softSpring: Transition = { type: "spring", stiffness: 120, damping: 18, mass: 1 };

export const staggerContainer: Variants = {
  hidden: {},
  shown: { transition: { staggerChildren: 0.12, delayChildren: 0.06 } },
};

export const staggerItem: Variants = {
  hidden: { y: 28, opacity: 0 },
  shown: { y: 0, opacity: 1, transition: softSpring },
};

export interface MotionPreset {
  initial?: Record<string, number | string>;
  animate: Record<string, number | string>;
  transition?: Transition;
}

export const pageEnter: MotionPreset = {
  initial: { y: 28, opacity: 0 },
  animate: { y: 0, opacity: 1 },
  transition: { duration: 0.7, ease: EASE },
};

/** The preset as given in full motion; otherwise without its initial state (no entrance). */
export function useMotionPreset(preset: MotionPreset): MotionPreset {
  const { motion } = usePlatform();
  if (motion === "full") return preset;
  const { initial: _initial, ...rest } = preset;
  return rest;
}

export const usePageEnter = () => useMotionPreset(pageEnter);
