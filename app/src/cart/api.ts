import { DiscountPreview, PurchaseResult } from "@mavlet/ui/contract";
import { command, orNull } from "../core/command";

export const cartApi = {
  /**
   * One order paid from the wallet. The caller chooses the idempotency key so that a retry after an
   * unknown outcome can carry the same one; without it every call is a new order.
   */
  purchase: command(
    "api_purchase",
    PurchaseResult,
    (productIds: string[], discountCode?: string | null, idempotencyKey: string = crypto.randomUUID()) => ({
      productIds,
      idempotencyKey,
      discountCode: orNull(discountCode),
    }),
  ),
  previewDiscount: command("api_preview_discount", DiscountPreview, (productIds: string[], code: string) => ({
    productIds,
    code,
  })),
};
