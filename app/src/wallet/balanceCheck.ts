import { useCallback, useEffect, useRef, useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { create } from "zustand";
import { toast } from "@mavlet/ui";
import { walletKeys } from "./queries";
import { walletTexts as T } from "./texts";

/** How long a re-check of the balance waits for the next: the service credits top-ups in batches. */
export const COOL_DOWN_MS = 15_000;
const TICK_MS = 250;

export function coolDown(last: number, now: number) {
  const remaining = Math.max(0, last + COOL_DOWN_MS - now);
  return { cooling: remaining > 0, secondsLeft: Math.ceil(remaining / 1000) };
}

/**
 * The last accepted re-check is one moment for the whole interface, so the wallet screen and the
 * top-up dialog cool down together; `now` is the clock their labels count with.
 */
const useCheckClock = create<{ last: number; now: number }>()(() => ({ last: 0, now: Date.now() }));

export interface BalanceCheck {
  check: () => Promise<void>;
  checking: boolean;
  cooling: boolean;
  secondsLeft: number;
}

/** Refetches the balance (and `extra`, when given) at most once per cool-down, with its toasts. */
export function useBalanceCheck(extra?: () => Promise<unknown>): BalanceCheck {
  const client = useQueryClient();
  const { last, now } = useCheckClock();
  const { cooling, secondsLeft } = coolDown(last, now);
  const [checking, setChecking] = useState(false);
  const running = useRef(false);

  useEffect(() => {
    if (!cooling) return;
    const timer = setInterval(() => useCheckClock.setState({ now: Date.now() }), TICK_MS);
    return () => clearInterval(timer);
  }, [cooling]);

  const check = useCallback(async () => {
    if (running.current) return;
    const at = Date.now();
    if (coolDown(useCheckClock.getState().last, at).cooling) {
      toast.info(T.coolingToast);
      return;
    }
    useCheckClock.setState({ last: at, now: at });
    running.current = true;
    setChecking(true);
    const outcomes = await Promise.allSettled([
      client.refetchQueries({ queryKey: walletKeys.wallet, exact: true }, { throwOnError: true }),
      extra?.(),
    ]);
    if (outcomes.every((o) => o.status === "fulfilled")) toast.success(T.checkDone);
    else toast.error(T.checkFailed);
    running.current = false;
    setChecking(false);
  }, [client, extra]);

  return { check, checking, cooling, secondsLeft };
}
