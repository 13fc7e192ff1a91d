import { Link } from "react-router";
import { ArrowRightIcon, cx } from "@mavlet/ui";

/** A screen's way back to where it belongs, above its content. */
export function BackLink({ to, label, className }: { to: string; label: string; className?: string }) {
  return (
    <Link
      to={to}
      className={cx(
        "inline-flex items-center gap-2 self-start text-sm text-[var(--text-muted)] hover:text-[var(--text)]",
        className,
      )}
    >
      <ArrowRightIcon className="size-4" />
      {label}
    </Link>
  );
}
