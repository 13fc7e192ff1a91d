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
    <span className="relative flex items-center">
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
