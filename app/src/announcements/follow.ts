import { classifyHref, type Platform } from "@mavlet/ui";

/**
 * Follows an address from the service: a path of the app inside the app, an https address in the
 * user's browser, and anything else ("//host", "http:", "javascript:", "data:") nowhere.
 */
export function followHref(platform: Pick<Platform, "navigate" | "openExternal">, href: string): void {
  const target = classifyHref(href);
  if (target.kind === "internal") platform.navigate(target.to);
  else if (target.kind === "external") platform.openExternal(target.url);
}
