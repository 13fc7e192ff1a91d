import type { ReactNode } from "react";
import * as Dialog from "@radix-ui/react-dialog";
import { CloseIcon } from "../icons/icons";
import { uiTexts } from "../texts";

/**
 * A picture over everything on a dark backdrop. Escape, the close button and a press on the
 * backdrop around the content close it.
 */
export function Lightbox({
  title,
  onClose,
  children,
  className,
}: {
  title: string;
  onClose: () => void;
  children: ReactNode;
  className?: string;
}) {
  return (
    <Dialog.Root open onOpenChange={(open) => !open && onClose()}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-[90] bg-black/90 backdrop-blur-md" />
        <Dialog.Content
          aria-describedby={undefined}
          className={className ?? "fixed inset-0 z-[90] flex flex-col items-center justify-center gap-4"}
          data-lightbox=""
          onPointerDown={(event) => {
            if (event.target === event.currentTarget) onClose();
          }}
        >
          <Dialog.Title className="sr-only">{title}</Dialog.Title>
          <Dialog.Close
            aria-label={uiTexts.close}
            className="absolute end-4 top-4 rounded-full p-2 text-white/80 hover:text-white"
          >
            <CloseIcon className="size-6" />
          </Dialog.Close>
          {children}
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
