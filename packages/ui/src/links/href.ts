/** A web address for images and links of the service's markdown: http or https, any case. */
export const safeHttpUrl = (value: string): boolean => /^https?:\/\//i.test(value);

/** A colour of the markdown colour markup: a hexadecimal colour or a plain colour word. */
export const safeColor = (value: string): boolean =>
  /^#[0-9a-fA-F]{3,8}$/.test(value) || /^[a-zA-Z]+$/.test(value);

export type HrefTarget =
  { kind: "internal"; to: string } | { kind: "external"; url: string } | { kind: "none" };

// A path of this interface: one leading slash, never "//" or "/\" (both are read as another host),
// and no blank or control character (browsers drop tabs and line breaks, so "/\t/host" becomes "//host").
// eslint-disable-next-line no-control-regex -- control characters are exactly what must be refused
const APP_PATH = /^\/(?![/\\])[^\s\\\u0000-\u001f\u007f]*$/;

/** True for an absolute https address without credentials, the only kind the core opens. */
export function isHttpsUrl(value: string): boolean {
  let url: URL;
  try {
    url = new URL(value);
  } catch {
    return false;
  }
  return url.protocol === "https:" && url.hostname !== "" && url.username === "" && url.password === "";
}

/**
 * Where an address from service data may lead: inside the interface only as a path of the app;
 * outside only as an https address, which goes to the user's browser; anything else nowhere
 * ("javascript:", "data:", "//host", other schemes).
 */
export function classifyHref(href: string | null | undefined): HrefTarget {
  const value = (href ?? "").trim();
  if (APP_PATH.test(value)) return { kind: "internal", to: value };
  if (isHttpsUrl(value)) return { kind: "external", url: value };
  return { kind: "none" };
}
