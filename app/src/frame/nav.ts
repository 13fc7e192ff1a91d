/** Exact for the home page, by path segment for the others ("/store" covers "/store/…"). */
export function isNavActive(pathname: string, to: string, exact: boolean): boolean {
  if (exact) return pathname === to;
  return pathname === to || pathname.startsWith(`${to}/`);
}
