/**
 * The ref of an `<img>` that may leave the page before its picture has loaded (a lazy image that
 * never came into view): when it goes, its source goes with it. WebKit keeps such an image busy
 * with its load after the image has left the document, and a busy element keeps its whole removed
 * tree alive: every screen shown once with pictures below the fold stayed in memory for the life of
 * the page.
 */
export function releaseImageOnUnmount(img: HTMLImageElement | null): (() => void) | undefined {
  if (!img) return undefined;
  return () => {
    if (img.complete) return;
    const picture = img.parentElement?.tagName === "PICTURE" ? img.parentElement : null;
    picture?.querySelectorAll("source").forEach((source) => source.removeAttribute("srcset"));
    img.removeAttribute("srcset");
    img.removeAttribute("src");
  };
}
