import { create } from "zustand";
import { persist } from "zustand/middleware";
import { safeJSONStorage, type CartItemInput, type KeyValueStorage } from "@mavlet/ui";
import { Image } from "@mavlet/ui/contract";

/** One line of the cart: a product, regular or supporter edition, and how many units. */
export interface CartItem extends CartItemInput {
  qty: number;
}

export interface CartState {
  items: CartItem[];
  add: (item: CartItemInput) => void;
  remove: (productId: string) => void;
  setQty: (productId: string, qty: number) => void;
  clear: () => void;
  has: (productId: string) => boolean;
}

export const CART_STORAGE_KEY = "mavlet-cart";
export const CART_VERSION = 4;
const MAX_QTY = 99;

/** A quantity from 1 to 99, rounded half up; anything that is not a number counts as 1. */
export function clampQty(n: number): number {
  if (!Number.isFinite(n)) return 1;
  return Math.max(1, Math.min(MAX_QTY, Math.floor(n + 0.5)));
}

/** The ids the order is placed with: each line's product once per unit, in line order. */
export const unitIds = (items: readonly CartItem[]): string[] =>
  items.flatMap((line) => Array<string>(line.qty).fill(line.productId));

export const cartTotal = (items: readonly CartItem[]) => items.reduce((sum, l) => sum + l.price * l.qty, 0);
export const cartCount = (items: readonly CartItem[]) => items.reduce((sum, l) => sum + l.qty, 0);

const text = (v: unknown) => (typeof v === "string" ? v : "");

/**
 * A stored line as the cart can use it, or null for one it cannot. Local storage is outside input
 * (older builds wrote other shapes, and it can be edited by hand): lines of earlier versions get
 * their missing fields, and a tampered quantity or price is brought back into range, so a stored
 * entry never fails the start nor puts more than 99 units of a product into an order.
 */
function readLine(raw: unknown): CartItem | null {
  if (typeof raw !== "object" || raw === null) return null;
  const line = raw as Record<string, unknown>;
  const productId = text(line.productId);
  if (!productId || typeof line.price !== "number" || !Number.isFinite(line.price)) return null;
  const image = Image.safeParse(line.image);
  return {
    productId,
    slug: text(line.slug),
    title: text(line.title),
    titleEn: text(line.titleEn) || text(line.title),
    coverColor: text(line.coverColor),
    image: image.success ? image.data : null,
    price: Math.max(0, Math.round(line.price)),
    supporter: line.supporter === true,
    qty: typeof line.qty === "number" ? clampQty(line.qty) : 1,
  };
}

/** The lines of a stored state, one per product (the first wins); nothing usable gives none. */
export function readStoredItems(state: unknown): CartItem[] {
  const raw = (state as { items?: unknown } | null | undefined)?.items;
  if (!Array.isArray(raw)) return [];
  const seen = new Set<string>();
  const items: CartItem[] = [];
  for (const entry of raw) {
    const line = readLine(entry);
    if (!line || seen.has(line.productId)) continue;
    seen.add(line.productId);
    items.push(line);
  }
  return items;
}

export function createCartStore(storage?: () => KeyValueStorage | null) {
  return create<CartState>()(
    persist(
      (set, get) => ({
        items: [],
        add: (item) =>
          set(({ items }) =>
            items.some((l) => l.productId === item.productId)
              ? {
                  // The line keeps what it was added as; only its quantity grows.
                  items: items.map((l) =>
                    l.productId === item.productId ? { ...l, qty: clampQty(l.qty + 1) } : l,
                  ),
                }
              : { items: [...items, { ...item, qty: 1 }] },
          ),
        remove: (productId) =>
          set(({ items }) => ({ items: items.filter((l) => l.productId !== productId) })),
        setQty: (productId, qty) =>
          set(({ items }) => ({
            items: items.map((l) => (l.productId === productId ? { ...l, qty: clampQty(qty) } : l)),
          })),
        clear: () => set({ items: [] }),
        has: (productId) => get().items.some((l) => l.productId === productId),
      }),
      {
        name: CART_STORAGE_KEY,
        version: CART_VERSION,
        storage: safeJSONStorage(storage),
        partialize: ({ items }) => ({ items }),
        // Every stored state, of this version or an earlier one, is read line by line in merge; a
        // migrated one is then written back at once as this version.
        migrate: (state) => state as CartState,
        merge: (stored, current) => ({ ...current, items: readStoredItems(stored) }),
      },
    ),
  );
}

export const useCartStore = createCartStore();
