import type { MouseEvent, ReactNode } from "react";
import { usePlatform } from "../platform/PlatformProvider";
import { toast } from "../toast/store";
import { uiTexts } from "../texts";
import { isHttpsUrl } from "./href";

export interface ExternalLinkProps {
  href: string;
  children?: ReactNode;
  className?: string;
  title?: string;
  "aria-label"?: string;
}

/**
 * An outside address always opens in the user's browser, never inside the webview. Only https is
 * handed to the core (it refuses everything else anyway), and the anchor carries the address only
 * then, so a "javascript:" text from the service can never run through a native link action.
 */
export function ExternalLink({
  href,
  children,
  className,
  title,
  "aria-label": ariaLabel,
}: ExternalLinkProps) {
  const platform = usePlatform();
  const safe = isHttpsUrl(href);
  const open = (event: MouseEvent<HTMLAnchorElement>) => {
    event.preventDefault();
    event.stopPropagation();
    if (safe) platform.openExternal(href);
    else toast.error(uiTexts.openLinkFailed);
  };
  return (
    <a
      href={safe ? href : undefined}
      target="_blank"
      rel="noopener noreferrer"
      className={className}
      title={title}
      aria-label={ariaLabel}
      role={safe ? undefined : "link"}
      tabIndex={safe ? undefined : 0}
      onClick={open}
      onAuxClick={(event) => {
        if (event.button === 1) open(event);
      }}
    >
      {children}
    </a>
  );
}
