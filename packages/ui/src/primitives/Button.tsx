import { forwardRef, type ButtonHTMLAttributes, type ReactNode } from "react";
import { Slot } from "@radix-ui/react-slot";
import { m, useReducedMotion } from "motion/react";
import { useMagnet } from "../hooks/hooks";
import { cx } from "./cx";

export type ButtonVariant = "primary" | "secondary" | "ghost" | "danger" | "success";
export type ButtonSize = "sm" | "md" | "lg";

export interface ButtonProps extends Omit<
  ButtonHTMLAttributes<HTMLButtonElement>,
  "onAnimationStart" | "onDrag" | "onDragEnd" | "onDragStart"
> {
  variant?: ButtonVariant;
  size?: ButtonSize;
  loading?: boolean;
  asChild?: boolean;
  children?: ReactNode;
}

const VARIANTS: Record<ButtonVariant, string> = {
  primary: "bg-[var(--primary)] text-[var(--primary-foreground)] hover:bg-[var(--primary-hover)]",
  secondary: "glass text-[var(--text)] hover:border-[var(--primary)]",
  ghost: "bg-transparent text-[var(--text-muted)] hover:bg-white/5 hover:text-[var(--text)]",
  danger: "bg-[var(--danger)] text-white",
  success: "bg-[var(--success)] text-[#04130c]",
};

const SIZES: Record<ButtonSize, string> = {
  sm: "h-9 px-3 text-sm",
  md: "h-11 px-5 text-sm",
  lg: "h-13 px-7 text-base",
};

const BASE =
  "app-no-drag relative inline-flex select-none items-center justify-center gap-2 rounded-[var(--radius-control)] font-semibold transition-colors disabled:pointer-events-none disabled:opacity-50";

export const Button = forwardRef<HTMLButtonElement, ButtonProps>(function Button(
  {
    variant = "primary",
    size = "md",
    loading = false,
    asChild = false,
    className,
    children,
    disabled,
    type,
    ...rest
  },
  ref,
) {
  const reduced = useReducedMotion() ?? false;
  const magnetic = variant === "primary" && !asChild && !reduced;
  const magnet = useMagnet(10);
  const classes = cx(BASE, VARIANTS[variant], SIZES[size], className);
  if (asChild) {
    return (
      <Slot className={classes} {...rest}>
        {children}
      </Slot>
    );
  }
  return (
    <m.button
      ref={ref}
      type={type ?? "button"}
      className={classes}
      disabled={disabled || loading}
      aria-busy={loading || undefined}
      style={magnetic ? { x: magnet.x, y: magnet.y } : undefined}
      onPointerMove={magnetic ? magnet.onPointerMove : undefined}
      onPointerLeave={magnetic ? magnet.onPointerLeave : undefined}
      whileHover={reduced ? undefined : magnetic ? { scale: 1.035 } : { scale: 1.035, y: -1 }}
      whileTap={reduced ? undefined : { scale: 0.96 }}
      transition={{ type: "spring", stiffness: 400, damping: 22 }}
      {...rest}
    >
      <span className={cx("inline-flex items-center gap-2", loading && "invisible")}>{children}</span>
      {loading && (
        <span className="absolute inset-0 grid place-items-center" aria-hidden="true">
          <span className="size-5 animate-spin rounded-full border-2 border-current border-t-transparent" />
        </span>
      )}
    </m.button>
  );
});
