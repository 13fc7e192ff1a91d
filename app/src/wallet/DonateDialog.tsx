import { useId, useState, type FormEvent } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { Button, HeartIcon, Modal, cx, formatNumber, toast } from "@mavlet/ui";
import { failureMessage } from "../core/errors";
import { DONATION_MIN, DONATION_PRESETS, donationAmount, donationValid } from "./amounts";
import { walletApi } from "./api";
import { walletKeys } from "./queries";
import { walletTexts as T } from "./texts";

/** A gift from the balance to the localisation team, in whole thousands of toman. */
export function DonateDialog({
  open,
  onClose,
  balance,
}: {
  open: boolean;
  onClose: () => void;
  balance: number;
}) {
  const client = useQueryClient();
  const fieldId = useId();
  const [field, setField] = useState("");
  const [busy, setBusy] = useState(false);
  const amount = donationAmount(field);
  const valid = donationValid(amount, balance);
  const over = amount > balance;

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy) return;
    if (!valid) {
      toast.error(over ? T.donateOverBalance : T.donateInvalid(formatNumber(DONATION_MIN)));
      return;
    }
    setBusy(true);
    try {
      await walletApi.donate(amount);
      await client.invalidateQueries({ queryKey: walletKeys.wallet });
      toast.success(T.donateThanks);
      setField("");
      onClose();
    } catch (error) {
      toast.error(failureMessage(error, T.donateFailed));
    } finally {
      setBusy(false);
    }
  };

  return (
    <Modal
      open={open}
      onClose={onClose}
      title={
        <span className="inline-flex items-center gap-2">
          <HeartIcon className="size-5 text-coral" />
          {T.donateTitle}
        </span>
      }
    >
      <form className="flex flex-col gap-4" onSubmit={submit} data-donate="" noValidate>
        <p className="text-sm leading-7 text-muted">{T.donateIntro}</p>
        <p className="glass-inset flex items-center justify-between rounded-[var(--radius-2xl)] p-3 text-sm">
          <span className="text-muted">{T.yourBalance}</span>
          <span className="font-bold">
            {formatNumber(balance)} {T.toman}
          </span>
        </p>
        <div className="grid grid-cols-3 gap-2">
          {DONATION_PRESETS.map((preset) => (
            <button
              key={preset}
              type="button"
              aria-pressed={preset === amount}
              disabled={preset > balance}
              onClick={() => setField(String(preset))}
              className={cx(
                "rounded-[var(--radius-control)] border px-2 py-2 text-sm font-semibold transition-colors disabled:opacity-40",
                preset === amount
                  ? "border-coral bg-coral/15 text-text"
                  : "glass-inset text-muted hover:text-text",
              )}
            >
              {formatNumber(preset)}
            </button>
          ))}
        </div>
        <div className="flex flex-col gap-1.5">
          <label htmlFor={fieldId} className="text-sm font-medium text-muted">
            {T.donateField}
          </label>
          <input
            id={fieldId}
            // A text field that asks for the digit keyboard: a number field takes only ASCII digits,
            // so an amount typed on a Persian keyboard emptied it.
            inputMode="numeric"
            dir="ltr"
            placeholder={T.donatePlaceholder}
            value={field}
            onChange={(event) => setField(event.target.value)}
            className="glass-inset h-11 rounded-[var(--radius-control)] px-3 text-start outline-none placeholder:text-faint focus-visible:outline-2 focus-visible:outline-[var(--ring)]"
          />
          {over ? (
            <p className="text-xs text-danger" data-donate-hint="over">
              {T.donateOverBalance}
            </p>
          ) : (
            <p className="text-xs text-faint" data-donate-hint="">
              {T.donateHint(formatNumber(DONATION_MIN))}
            </p>
          )}
        </div>
        <Button type="submit" variant="primary" disabled={!valid} loading={busy}>
          {T.donateSubmit}
        </Button>
      </form>
    </Modal>
  );
}
