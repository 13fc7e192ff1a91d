import { useEffect } from "react";
import { create } from "zustand";

/** The popups that open by themselves, in the order they asked to: only the first is shown. */
const usePopupQueue = create<{ waiting: readonly string[] }>()(() => ({ waiting: [] }));

/**
 * Whether the popup of that name may show now. The frame's popups (the announcement, the poll
 * invitation, the update offer) each wait their own while after start; without a turn they came up
 * over one another on a first sign-in, one dialog covering the other. A popup that wants to show
 * takes its place in the line and leaves it when it no longer wants to (closed, or unmounted), which
 * gives the next one its turn.
 */
export function usePopupTurn(name: string, wants: boolean): boolean {
  useEffect(() => {
    if (!wants) return;
    usePopupQueue.setState((s) => (s.waiting.includes(name) ? s : { waiting: [...s.waiting, name] }));
    return () => usePopupQueue.setState((s) => ({ waiting: s.waiting.filter((n) => n !== name) }));
  }, [name, wants]);
  const first = usePopupQueue((s) => s.waiting[0] === name);
  return wants && first;
}
