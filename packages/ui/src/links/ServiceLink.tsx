import type { ReactNode } from "react";
import { usePlatform } from "../platform/PlatformProvider";
import { ExternalLink } from "./ExternalLink";
import { classifyHref } from "./href";

export interface ServiceLinkProps {
  href: string | null | undefined;
  children?: ReactNode;
  className?: string;
  "aria-label"?: string;
}

/** A link whose address comes from service data (hero buttons, announcements): see `classifyHref`. */
export function ServiceLink({ href, children, className, "aria-label": ariaLabel }: ServiceLinkProps) {
  const { Link } = usePlatform();
  const target = classifyHref(href);
  if (target.kind === "internal") {
    return (
      <Link to={target.to} className={className} aria-label={ariaLabel}>
        {children}
      </Link>
    );
  }
  if (target.kind === "external") {
    return (
      <ExternalLink href={target.url} className={className} aria-label={ariaLabel}>
        {children}
      </ExternalLink>
    );
  }
  return <span className={className}>{children}</span>;
}
