/** How a purchase attempt ended, as far as the idempotency key is concerned. */
export type PurchaseOutcome = "paid" | "refused" | "unknown";

/**
 * The idempotency key of the cart's order. A failure that is not a refusal of the service (a dropped
 * connection, a time-out, a reply that could not be read) may come after the wallet was charged,
 * so the next attempt at the same order carries the same key and the service answers it once. A new
 * key comes after a payment, after a refusal, and for any other order (units or code changed).
 */
export function createPurchaseKeys(newKey: () => string = () => crypto.randomUUID()) {
  let held: { key: string; order: string } | null = null;
  return {
    keyFor(productIds: readonly string[], code: string | null): string {
      const order = JSON.stringify([productIds, code]);
      if (held?.order !== order) held = { key: newKey(), order };
      return held.key;
    },
    settle(outcome: PurchaseOutcome) {
      if (outcome !== "unknown") held = null;
    },
  };
}
