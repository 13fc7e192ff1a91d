import { Link } from "react-router";
import { m } from "motion/react";
import { PlusIcon, formatNumber, useCountUp } from "@mavlet/ui";
import { frameTexts } from "./texts";

export function WalletChip({ balance, onTopUp }: { balance: number; onTopUp: () => void }) {
  const shown = useCountUp(balance, 0.9);
  return (
    <m.div
      className="glass app-no-drag flex items-center gap-2 rounded-full py-1 ps-3 pe-1"
      initial={{ opacity: 0, scale: 0.9 }}
      animate={{ opacity: 1, scale: 1 }}
    >
      <Link to="/wallet" aria-label={frameTexts.walletView} className="flex flex-col leading-tight">
        <span className="text-[0.65rem] text-[var(--text-faint)]">{frameTexts.walletLabel}</span>
        <span className="text-sm font-bold" data-wallet-balance="">
          {formatNumber(shown)}{" "}
          <span className="text-xs font-normal text-[var(--text-muted)]">{frameTexts.toman}</span>
        </span>
      </Link>
      <button
        type="button"
        aria-label={frameTexts.topUp}
        onClick={onTopUp}
        className="grid size-8 place-items-center rounded-full bg-[var(--primary)] text-[var(--primary-foreground)]"
      >
        <PlusIcon className="size-4" />
      </button>
    </m.div>
  );
}
