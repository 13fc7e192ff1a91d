/** The drifting colour background; drawn by the visual-effects work, absent until then. */
export function BackgroundCanvas() {
  return null;
}
