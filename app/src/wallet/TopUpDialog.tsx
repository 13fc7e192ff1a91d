import { useCallback, useEffect, useEffectEvent, useId, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { m } from "motion/react";
import {
  Button,
  CheckIcon,
  CloseIcon,
  WalletIcon,
  cx,
  formatNumber,
  toPersianDigits,
  toast,
} from "@mavlet/ui";
import { frameApi } from "../frame/api";
import {
  TOP_UP_DEFAULT,
  TOP_UP_MIN,
  TOP_UP_PRESETS,
  creditedNote,
  donationPageUrl,
  parseTopUpAmount,
} from "./amounts";
import { walletApi } from "./api";
import { useBalanceCheck } from "./balanceCheck";
import { PaymentCodeBox } from "./PaymentCodeBox";
import { useWallet } from "./queries";
import { walletTexts as T } from "./texts";

type Step = "amount" | "pay";

/** The two-step top-up: an amount, then the payment code and the outside payment page. */
export function TopUpDialog({ open, onClose }: { open: boolean; onClose: () => void }) {
  if (!open) return null;
  // Mounted only while open, so every opening starts from the first step with a fresh code.
  return createPortal(<TopUpPanel onClose={onClose} />, document.body);
}

function TopUpPanel({ onClose }: { onClose: () => void }) {
  const titleId = useId();
  const wallet = useWallet();
  const balance = wallet.data?.balance.amount;
  const recheck = useBalanceCheck();
  const [step, setStep] = useState<Step>("amount");
  const [amount, setAmount] = useState(TOP_UP_DEFAULT);
  const [code, setCode] = useState<string | null>(null);
  const [codeLoading, setCodeLoading] = useState(false);
  const [codeError, setCodeError] = useState(false);
  const [opened, setOpened] = useState(false);
  const [baseline, setBaseline] = useState<number | null>(null);
  const [checked, setChecked] = useState(false);
  // Counts the code requests; leaving the pay step or closing moves it on, so a late answer is dropped.
  const request = useRef(0);
  useEffect(
    () => () => {
      request.current += 1;
    },
    [],
  );

  // The caller may hand a new onClose with every render (the wallet screen redraws four times a
  // second while the balance check cools down): the listener stays and calls the latest one.
  const closeOnEscape = useEffectEvent((event: KeyboardEvent) => {
    if (event.key === "Escape") onClose();
  });
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => closeOnEscape(event);
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, []);

  const fetchCode = useCallback(async () => {
    const ticket = ++request.current;
    setCodeLoading(true);
    setCodeError(false);
    try {
      const result = await walletApi.getPaymentCode();
      if (ticket === request.current) setCode(result.code);
    } catch {
      if (ticket !== request.current) return;
      setCodeError(true);
      toast.error(T.codeFailedToast);
    } finally {
      if (ticket === request.current) setCodeLoading(false);
    }
  }, []);

  const toPay = () => {
    setStep("pay");
    if (!code) void fetchCode();
  };

  const toAmount = () => {
    request.current += 1;
    setCodeLoading(false);
    setStep("amount");
  };

  const openPage = async () => {
    if (!code) return;
    try {
      await frameApi.openExternal(donationPageUrl(amount, code));
    } catch {
      toast.error(T.pageFailed);
      return;
    }
    setBaseline(balance ?? 0);
    setChecked(false);
    setOpened(true);
    toast.info(T.pageOpened);
  };

  const credited = checked && !recheck.checking && baseline !== null;

  return (
    <div className="fixed inset-0 z-50 grid place-items-center p-4" data-topup="">
      <m.button
        type="button"
        aria-label={T.close}
        className="modal-veil absolute inset-0 cursor-default bg-black/60 backdrop-blur-md"
        initial={{ opacity: 0 }}
        animate={{ opacity: 1 }}
        onClick={onClose}
      />
      <m.div
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        className="glass relative flex max-h-[90vh] w-full max-w-[30rem] flex-col rounded-[var(--radius-3xl)] shadow-[var(--elev-cinematic)]"
        initial={{ opacity: 0, y: 24, scale: 0.96 }}
        animate={{ opacity: 1, y: 0, scale: 1 }}
        transition={{ duration: 0.2 }}
      >
        <header className="flex items-start gap-3 px-5 pt-5">
          <span className="grid size-10 shrink-0 place-items-center rounded-[var(--radius-2xl)] bg-primary/20 text-primary">
            <WalletIcon />
          </span>
          <div className="min-w-0 flex-1">
            <h2 id={titleId} className="text-base font-bold">
              {T.topUpTitle}
            </h2>
            <p className="text-xs text-muted">{T.topUpSubtitle}</p>
          </div>
          <span className="mt-2 flex gap-1.5" aria-hidden="true" data-step={step}>
            {(["amount", "pay"] as const).map((s) => (
              <span
                key={s}
                className={cx(
                  "h-1.5 rounded-full transition-all",
                  s === step ? "w-5 bg-primary" : "w-1.5 bg-white/20",
                )}
              />
            ))}
          </span>
          <button
            type="button"
            aria-label={T.close}
            onClick={onClose}
            className="rounded-[var(--radius-sm)] p-1 text-muted hover:text-text"
          >
            <CloseIcon className="size-5" />
          </button>
        </header>

        <div className="overflow-y-auto px-5 py-4">
          {step === "amount" ? (
            <AmountStep amount={amount} onAmount={setAmount} onNext={toPay} />
          ) : (
            <div className="flex flex-col gap-4" data-topup-step="pay">
              <dl className="grid grid-cols-2 gap-3 text-sm">
                <div className="glass-inset rounded-[var(--radius-2xl)] p-3">
                  <dt className="text-xs text-muted">{T.topUpAmount}</dt>
                  <dd className="mt-1 font-bold">
                    {formatNumber(amount)} {T.toman}
                  </dd>
                </div>
                <div className="glass-inset rounded-[var(--radius-2xl)] p-3">
                  <dt className="text-xs text-muted">{T.walletBalance}</dt>
                  <dd className="mt-1 font-bold">
                    {balance === undefined ? T.unknown : `${formatNumber(balance)} ${T.toman}`}
                  </dd>
                </div>
              </dl>
              <section className="flex flex-col gap-2">
                <h3 className="text-sm font-semibold">{T.yourCode}</h3>
                <PaymentCodeBox code={code} loading={codeLoading} failed={codeError} onRetry={fetchCode} />
              </section>
              <section className="flex flex-col gap-2">
                <h3 className="text-sm font-semibold">{T.messageLabel}</h3>
                <p className="glass-inset rounded-[var(--radius-2xl)] p-3 text-sm leading-7" data-message="">
                  {code ? T.message(code) : T.noMessage}
                </p>
                <p className="text-xs leading-6 text-muted">{T.messageNote}</p>
              </section>
              <Button onClick={openPage} disabled={!code} loading={codeLoading}>
                {T.openPage}
              </Button>
              <p className="text-xs leading-6 text-faint">{T.delayNote}</p>
              {opened && (
                <section className="glass-inset flex flex-col gap-3 rounded-[var(--radius-2xl)] p-4">
                  <Button
                    variant="secondary"
                    disabled={recheck.cooling}
                    loading={recheck.checking}
                    onClick={() => {
                      setChecked(true);
                      void recheck.check();
                    }}
                  >
                    {recheck.cooling ? T.checkCooling(toPersianDigits(recheck.secondsLeft)) : T.check}
                  </Button>
                  {credited && <CreditedNote balance={balance ?? 0} baseline={baseline} />}
                </section>
              )}
            </div>
          )}
        </div>

        {step === "pay" && (
          <footer className="flex items-center justify-between gap-3 border-t px-5 py-3">
            <Button variant="ghost" size="sm" onClick={toAmount}>
              {T.changeAmount}
            </Button>
            <Button variant="secondary" size="sm" onClick={onClose}>
              {T.close}
            </Button>
          </footer>
        )}
      </m.div>
    </div>
  );
}

function AmountStep({
  amount,
  onAmount,
  onNext,
}: {
  amount: number;
  onAmount: (amount: number) => void;
  onNext: () => void;
}) {
  const fieldId = useId();
  return (
    <div className="flex flex-col gap-4" data-topup-step="amount">
      <div className="text-center">
        <p className="text-xs text-muted">{T.topUpAmount}</p>
        <p className="mt-1 text-3xl font-extrabold" data-topup-amount="">
          {formatNumber(amount)} <span className="text-sm font-normal text-muted">{T.toman}</span>
        </p>
      </div>
      <div className="grid grid-cols-2 gap-2">
        {TOP_UP_PRESETS.map((preset) => (
          <button
            key={preset}
            type="button"
            aria-pressed={preset === amount}
            onClick={() => onAmount(preset)}
            className={cx(
              "rounded-[var(--radius-control)] border px-3 py-2.5 text-sm font-semibold transition-colors",
              preset === amount
                ? "border-primary bg-primary/20 text-text"
                : "glass-inset text-muted hover:text-text",
            )}
          >
            {formatNumber(preset)} {T.toman}
          </button>
        ))}
      </div>
      <div className="flex flex-col gap-1.5">
        <label htmlFor={fieldId} className="text-sm font-medium text-muted">
          {T.customAmount}
        </label>
        <div className="glass-inset flex h-11 items-center gap-2 rounded-[var(--radius-control)] px-3 focus-within:outline focus-within:outline-2 focus-within:outline-[var(--ring)]">
          <input
            id={fieldId}
            autoFocus
            inputMode="numeric"
            dir="ltr"
            placeholder={T.customPlaceholder}
            value={amount === 0 ? "" : String(amount)}
            onChange={(event) => onAmount(parseTopUpAmount(event.target.value))}
            className="min-w-0 flex-1 bg-transparent text-start outline-none placeholder:text-faint"
          />
          <span className="text-xs text-muted">{T.toman}</span>
        </div>
        <p className="text-xs text-faint">{T.minimumHint(formatNumber(TOP_UP_MIN))}</p>
      </div>
      <Button onClick={onNext} disabled={amount < TOP_UP_MIN}>
        {T.next}
      </Button>
    </div>
  );
}

function CreditedNote({ balance, baseline }: { balance: number; baseline: number }) {
  const note = creditedNote(balance, baseline);
  if (!note.title) {
    return (
      <p className="text-sm leading-7 text-muted" data-credited="none">
        {note.text}
      </p>
    );
  }
  return (
    <div className="flex items-start gap-2 text-sm leading-7" data-credited="">
      <CheckIcon className="mt-1 size-5 shrink-0 text-success" />
      <div>
        <p className="font-bold text-success">{note.title}</p>
        <p>{note.text}</p>
      </div>
    </div>
  );
}
