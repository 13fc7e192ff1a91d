import { useEffect, useRef, useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { toAsciiDigits, toast } from "@mavlet/ui";
import type { DiscountPreview } from "@mavlet/ui/contract";
import { asCommandError, failureMessage } from "../core/errors";
import { libraryKeys } from "../library/queries";
import { productKeys } from "../product/queries";
import { walletKeys } from "../wallet/queries";
import { cartApi } from "./api";
import { unitIds, useCartStore } from "./cartStore";
import { createPurchaseKeys } from "./purchaseKey";
import { cartTexts as T } from "./texts";

/**
 * The drawer's discount code and purchase. The code is checked by the service for the cart as it
 * is; the preview is dropped whenever the cart's units change, and an answer that arrives for units
 * the cart no longer holds is not applied.
 */
export function useCheckout(onPaid: () => void) {
  const queryClient = useQueryClient();
  const items = useCartStore((s) => s.items);
  const clear = useCartStore((s) => s.clear);
  const [code, setCode] = useState("");
  const [preview, setPreview] = useState<DiscountPreview | null>(null);
  const [previewBusy, setPreviewBusy] = useState(false);
  const [accepted, setAccepted] = useState(false);
  const [buying, setBuying] = useState(false);
  const keys = useRef(createPurchaseKeys()).current;

  const units = unitIds(items);
  const sortedUnits = [...units].sort().join("\n");
  const current = useRef(sortedUnits);
  current.current = sortedUnits;
  useEffect(() => setPreview(null), [sortedUnits]);

  const refetch = (...keysToRefetch: ReadonlyArray<readonly unknown[]>) =>
    Promise.all(
      keysToRefetch.map((queryKey) => queryClient.invalidateQueries({ queryKey, refetchType: "all" })),
    );

  const applyCode = async () => {
    const trimmed = toAsciiDigits(code.trim());
    if (!trimmed || previewBusy || units.length === 0) return;
    const askedFor = sortedUnits;
    setPreviewBusy(true);
    try {
      const result = await cartApi.previewDiscount(units, trimmed);
      if (current.current !== askedFor) return;
      setPreview(result);
      toast.success(T.codeApplied(result.amountOff));
    } catch (error) {
      setPreview(null);
      toast.error(failureMessage(error, T.codeInvalid));
    } finally {
      setPreviewBusy(false);
    }
  };

  const removeCode = () => {
    setPreview(null);
    setCode("");
  };

  const buy = async () => {
    if (buying || units.length === 0 || !accepted) return;
    const discountCode = preview?.code ?? null;
    setBuying(true);
    try {
      await cartApi.purchase(units, discountCode, keys.keyFor(units, discountCode));
      keys.settle("paid");
      void refetch(walletKeys.wallet, libraryKeys.library, productKeys.entitlements);
      clear();
      setCode("");
      setPreview(null);
      setAccepted(false);
      onPaid();
      toast.success(T.bought);
    } catch (error) {
      const refusal = asCommandError(error);
      if (refusal) {
        keys.settle("refused");
        toast.error(refusal.code === "INSUFFICIENT_FUNDS" ? T.insufficientFunds : refusal.message);
      } else {
        // The order may have gone through before the failure: the next click resends it under the
        // same key, and the wallet and library show what the service holds now.
        keys.settle("unknown");
        toast.error(T.buyFailed);
        void refetch(walletKeys.wallet, libraryKeys.library);
      }
    } finally {
      setBuying(false);
    }
  };

  return {
    units,
    code,
    setCode,
    preview,
    previewBusy,
    applyCode,
    removeCode,
    accepted,
    setAccepted,
    buying,
    buy,
  };
}
