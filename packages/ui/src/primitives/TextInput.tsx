import { forwardRef, type InputHTMLAttributes, type ReactNode } from "react";
import { cx } from "./cx";

export interface TextInputProps extends InputHTMLAttributes<HTMLInputElement> {
  icon?: ReactNode;
  variant?: "solid" | "glass";
}

export const TextInput = forwardRef<HTMLInputElement, TextInputProps>(function TextInput(
  { icon, variant = "solid", className, ...rest },
  ref,
) {
  return (
    // The wrapper takes the field's own direction, so the icon and the room kept for it stay on the
    // same side for a left-to-right address inside the right-to-left page.
    <span className="relative flex items-center" dir={rest.dir}>
      {icon && (
        <span className="pointer-events-none absolute start-3 text-[var(--text-faint)] [&>svg]:size-[18px]">
          {icon}
        </span>
      )}
      <input
        ref={ref}
        className={cx(
          "h-11 w-full rounded-[var(--radius-control)] border px-3 text-sm text-[var(--text)] outline-none transition-colors placeholder:text-[var(--text-faint)] focus:border-[var(--primary)]",
          variant === "glass" ? "glass" : "bg-[var(--surface-2)]",
          icon ? "ps-10" : undefined,
          className,
        )}
        {...rest}
      />
    </span>
  );
});
