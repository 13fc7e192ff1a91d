import { createStore, useStore } from "zustand";

export type ToastType = "success" | "error" | "info";

export interface Toast {
  id: number;
  type: ToastType;
  message: string;
}

export interface ToastState {
  toasts: Toast[];
  add: (toast: { type: ToastType; message: string; duration?: number }) => number;
  dismiss: (id: number) => void;
}

export const TOAST_DURATION_MS = 3800;

export function createToastStore() {
  let counter = 0;
  return createStore<ToastState>()((set) => ({
    toasts: [],
    add: ({ type, message, duration = TOAST_DURATION_MS }) => {
      const id = ++counter;
      set((state) => ({ toasts: [...state.toasts, { id, type, message }] }));
      setTimeout(() => set((state) => ({ toasts: state.toasts.filter((t) => t.id !== id) })), duration);
      return id;
    },
    dismiss: (id) => set((state) => ({ toasts: state.toasts.filter((t) => t.id !== id) })),
  }));
}

export const toastStore = createToastStore();

export function useToastStore<T>(selector: (state: ToastState) => T): T {
  return useStore(toastStore, selector);
}

/** The one way screens report outcomes. */
export const toast = {
  success: (message: string) => toastStore.getState().add({ type: "success", message }),
  error: (message: string) => toastStore.getState().add({ type: "error", message }),
  info: (message: string) => toastStore.getState().add({ type: "info", message }),
};
