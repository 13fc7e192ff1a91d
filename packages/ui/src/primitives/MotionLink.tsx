import { useMemo } from "react";
import { m, type HTMLMotionProps } from "motion/react";
import { usePlatform } from "../platform/PlatformProvider";
import type { PlatformLinkProps } from "../platform/types";

export type MotionLinkProps = PlatformLinkProps & Omit<HTMLMotionProps<"a">, keyof PlatformLinkProps>;

/** The platform's link, animatable like any motion element. */
export function MotionLink(props: MotionLinkProps) {
  const { Link } = usePlatform();
  const Animated = useMemo(() => m.create(Link), [Link]);
  return <Animated {...(props as PlatformLinkProps)} />;
}
