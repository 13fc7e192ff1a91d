import type { MouseEvent } from "react";
import { usePlatform } from "../platform/PlatformProvider";
import { cx } from "../primitives/cx";
import { platformIcon } from "../taxonomy/platformIcon";
import { platformLabel } from "../taxonomy/taxonomy";
import { uiTexts as T } from "../texts";

/** The platform of a card; a click opens that platform's products instead of the card. */
export function PlatformChip({
  platform,
  label,
  className,
}: {
  platform: string;
  label?: string | null;
  className?: string;
}) {
  const { navigate, routes } = usePlatform();
  const shown = platformLabel(platform, label);
  const Icon = platformIcon(platform);
  const open = (event: MouseEvent) => {
    event.preventDefault();
    event.stopPropagation();
    navigate(routes.browseTerm("platform", platform));
  };
  return (
    <button
      type="button"
      title={T.platformChip(shown)}
      onClick={open}
      className={cx(
        "relative z-[2] inline-flex items-center gap-1 rounded-full bg-black/45 px-2 py-0.5 text-xs text-white hover:bg-black/65",
        className,
      )}
    >
      <Icon className="size-3.5" />
      <span>{shown}</span>
    </button>
  );
}
