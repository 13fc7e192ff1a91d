import type { ReactNode } from "react";
import * as Dialog from "@radix-ui/react-dialog";
import { AnimatePresence, m } from "motion/react";
import { CloseIcon } from "../icons/icons";
import { uiTexts } from "../texts";
import { cx } from "./cx";

export interface ModalProps {
  open: boolean;
  onClose: () => void;
  title: ReactNode;
  children?: ReactNode;
  className?: string;
}

/** A modal dialog that closes only through its caller: Escape, the backdrop and the close button ask. */
export function Modal({ open, onClose, title, children, className }: ModalProps) {
  return (
    <Dialog.Root open={open} onOpenChange={(next) => !next && onClose()}>
      <AnimatePresence>
        {open && (
          <Dialog.Portal forceMount>
            <Dialog.Overlay asChild forceMount>
              <m.div
                className="modal-veil fixed inset-0 z-50 bg-black/60 backdrop-blur-sm"
                initial={{ opacity: 0 }}
                animate={{ opacity: 1 }}
                exit={{ opacity: 0 }}
              />
            </Dialog.Overlay>
            <div className="pointer-events-none fixed inset-0 z-50 grid place-items-center p-4">
              <Dialog.Content asChild forceMount aria-describedby={undefined}>
                <m.div
                  className={cx(
                    "glass pointer-events-auto relative w-full max-w-[32rem] rounded-[var(--radius-3xl)] shadow-[var(--elev-cinematic)]",
                    className,
                  )}
                  initial={{ opacity: 0, y: 24, scale: 0.96 }}
                  animate={{ opacity: 1, y: 0, scale: 1 }}
                  exit={{ opacity: 0, y: 24, scale: 0.96 }}
                  transition={{ duration: 0.2 }}
                >
                  <div className="flex items-center justify-between gap-4 px-5 pt-4">
                    <Dialog.Title className="text-base font-bold">{title}</Dialog.Title>
                    <Dialog.Close
                      aria-label={uiTexts.close}
                      className="rounded-[var(--radius-sm)] p-1 text-[var(--text-muted)] hover:text-[var(--text)]"
                    >
                      <CloseIcon className="size-5" />
                    </Dialog.Close>
                  </div>
                  <div className="max-h-[70vh] overflow-y-auto px-5 pb-5 pt-3">{children}</div>
                </m.div>
              </Dialog.Content>
            </div>
          </Dialog.Portal>
        )}
      </AnimatePresence>
    </Dialog.Root>
  );
}
