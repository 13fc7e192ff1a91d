import { AnimatePresence, m, useReducedMotion } from "motion/react";
import { CheckIcon, CloseIcon, InfoIcon } from "../icons/icons";
import { uiTexts } from "../texts";
import { TOAST_DURATION_MS, toastStore, useToastStore, type ToastType } from "./store";

const LOOK: Record<ToastType, { color: string; Icon: typeof CheckIcon }> = {
  success: { color: "var(--success)", Icon: CheckIcon },
  error: { color: "var(--danger)", Icon: CloseIcon },
  info: { color: "var(--accent)", Icon: InfoIcon },
};

/**
 * A leaving toast fades 14 px up while its place in the column closes (its height, padding and the
 * column's gap of 0.5rem go to nothing), so the toasts below glide into place as it goes.
 */
const LEAVE = {
  opacity: 0,
  y: -14,
  height: 0,
  paddingTop: 0,
  paddingBottom: 0,
  marginBottom: "-0.5rem",
};

export function Toaster() {
  const toasts = useToastStore((s) => s.toasts);
  const reduced = useReducedMotion() ?? false;
  return (
    <div
      className="pointer-events-none fixed inset-x-0 top-4 z-[100] flex flex-col items-center gap-2"
      aria-live="polite"
    >
      <AnimatePresence initial={false}>
        {toasts.map((t) => {
          const { color, Icon } = LOOK[t.type];
          return (
            <m.div
              key={t.id}
              role={t.type === "error" ? "alert" : "status"}
              data-toast={t.type}
              className="glass pointer-events-auto relative flex items-center gap-3 overflow-hidden rounded-[var(--radius-2xl)] py-2.5 ps-3 pe-2 shadow-[var(--elev-glow)]"
              initial={{ opacity: 0, y: -24, scale: 0.96 }}
              animate={{ opacity: 1, y: 0, scale: 1 }}
              exit={LEAVE}
              transition={{ type: "spring", stiffness: 380, damping: 30 }}
            >
              <span
                className="grid size-7 shrink-0 place-items-center rounded-full"
                style={{ color, background: `color-mix(in oklch, ${color} 18%, transparent)` }}
              >
                <Icon className="size-4" />
              </span>
              <p className="max-w-[20rem] text-sm">{t.message}</p>
              <button
                type="button"
                aria-label={uiTexts.close}
                className="rounded-[var(--radius-sm)] p-1 text-[var(--text-faint)] hover:text-[var(--text)]"
                onClick={() => toastStore.getState().dismiss(t.id)}
              >
                <CloseIcon className="size-4" />
              </button>
              {!reduced && (
                <m.span
                  className="absolute inset-x-0 bottom-0 h-0.5"
                  style={{ background: color, transformOrigin: "right" }}
                  initial={{ scaleX: 1 }}
                  animate={{ scaleX: 0 }}
                  transition={{ duration: TOAST_DURATION_MS / 1000, ease: "linear" }}
                />
              )}
            </m.div>
          );
        })}
      </AnimatePresence>
    </div>
  );
}
