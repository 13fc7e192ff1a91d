import { useEffect } from "react";
import { create } from "zustand";

export interface PageHeader {
  to: string;
  title: string;
}

export interface PageHeaderState {
  header: PageHeader | null;
  set: (header: PageHeader) => void;
  clear: () => void;
}

/** The back link and title a screen with a natural parent shows in the top bar while scrolled. */
export const usePageHeaderStore = create<PageHeaderState>()((set) => ({
  header: null,
  set: (header) => set({ header }),
  clear: () => set({ header: null }),
}));

/** Sets the top bar's back link and title while the calling screen is mounted. */
export function usePageHeader(to: string, title: string) {
  useEffect(() => {
    const store = usePageHeaderStore.getState();
    store.set({ to, title });
    return () => usePageHeaderStore.getState().clear();
  }, [to, title]);
}

// A Persian lead-in (at least one Arabic-script letter, up to a blank) followed by a name that
// begins in Latin script: "فارسی‌ساز Legend of Alborz".
const PERSIAN_LEAD_LATIN_NAME =
  /^(\P{Script=Latin}*?\p{Script=Arabic}\P{Script=Latin}*?\s+)(\p{Script=Latin}.*)$/su;

/**
 * A title in the two parts the top bar shows: a Persian lead-in kept whole, and the name, which is
 * cut at its own end when room runs out. Shown as one right-to-left line, a Latin name would lose
 * its start instead ("…gend of Alborz"): the line's end edge is where the Latin run begins.
 */
export function titleParts(title: string): { lead: string; name: string } {
  const match = PERSIAN_LEAD_LATIN_NAME.exec(title);
  return match ? { lead: match[1]!, name: match[2]! } : { lead: "", name: title };
}
