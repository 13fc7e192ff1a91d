import { Modal } from "@mavlet/ui";
import { frameTexts } from "../frame/texts";
import { walletTexts } from "./texts";

/** The top-up dialog; its payment code and donation page come with the wallet screens. */
export function TopUpDialog({ open, onClose }: { open: boolean; onClose: () => void }) {
  return (
    <Modal open={open} onClose={onClose} title={walletTexts.topUpTitle}>
      <p className="text-sm text-[var(--text-muted)]">{frameTexts.placeholder}</p>
    </Modal>
  );
}
