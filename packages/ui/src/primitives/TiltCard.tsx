import type { CSSProperties, ReactNode } from "react";
import {
  m,
  useMotionTemplate,
  useMotionValue,
  useReducedMotion,
  useSpring,
  useTransform,
} from "motion/react";
import { usePlatform } from "../platform/PlatformProvider";
import { cx } from "./cx";

const SPRING = { stiffness: 220, damping: 22, mass: 0.6 };

export function TiltCard({
  max = 6,
  glare = true,
  children,
  className,
}: {
  max?: number;
  glare?: boolean;
  children: ReactNode;
  className?: string;
}) {
  const { motion: mode } = usePlatform();
  const reduced = useReducedMotion() ?? false;
  const px = useMotionValue(0.5);
  const py = useMotionValue(0.5);
  const sx = useSpring(px, SPRING);
  const sy = useSpring(py, SPRING);
  const rotateX = useTransform(sy, [0, 1], [max, -max]);
  const rotateY = useTransform(sx, [0, 1], [-max, max]);
  const gx = useTransform(sx, (v) => v * 100);
  const gy = useTransform(sy, (v) => v * 100);
  const glareBg = useMotionTemplate`radial-gradient(60% 60% at ${gx}% ${gy}%, rgba(255,255,255,.16), transparent 70%)`;
  const hovered = useMotionValue(0);

  if (mode === "css") {
    return (
      <div className={cx("tilt-surface relative", className)} style={{ "--tilt-max": max } as CSSProperties}>
        {children}
        {glare && <span className="tilt-glare pointer-events-none absolute inset-0" />}
      </div>
    );
  }
  if (reduced) return <div className={className}>{children}</div>;
  return (
    <m.div
      className={cx("tilt-motion relative", className)}
      style={{ rotateX, rotateY, transformPerspective: 1000 }}
      onPointerMove={(event) => {
        const box = event.currentTarget.getBoundingClientRect();
        if (box.width === 0 || box.height === 0) return;
        px.set((event.clientX - box.left) / box.width);
        py.set((event.clientY - box.top) / box.height);
        hovered.set(1);
      }}
      onPointerLeave={() => {
        px.set(0.5);
        py.set(0.5);
        hovered.set(0);
      }}
    >
      {children}
      {glare && (
        <m.span
          className="tilt-motion-glare pointer-events-none absolute inset-0 rounded-[inherit]"
          style={{ background: glareBg, opacity: hovered }}
        />
      )}
    </m.div>
  );
}
