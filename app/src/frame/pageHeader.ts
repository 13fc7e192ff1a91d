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
