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
