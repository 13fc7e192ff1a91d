import { useEffect, useState } from "react";

const isLite = () => document.documentElement.dataset.effects === "lite";

/** Whether the interface runs in its lite effects mode (the root element's `data-effects`). */
export function useLiteEffects(): boolean {
  const [lite, setLite] = useState(isLite);
  useEffect(() => {
    const observer = new MutationObserver(() => setLite(isLite()));
    observer.observe(document.documentElement, { attributes: true, attributeFilter: ["data-effects"] });
    return () => observer.disconnect();
  }, []);
  return lite;
}
