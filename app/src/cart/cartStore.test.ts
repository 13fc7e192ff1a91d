import { describe, expect, it } from "vitest";
import { sampleImage } from "@mavlet/ui/contract/fixtures";
import { memoryStorage as memory } from "@mavlet/ui/storage/memory";
import {
  CART_STORAGE_KEY,
  cartCount,
  cartTotal,
  clampQty,
  createCartStore,
  unitIds,
  type CartItem,
} from "./cartStore";

const line = (productId: string, over: Partial<CartItem> = {}): CartItem => ({
  productId,
  slug: productId,
  title: `عنوان ${productId}`,
  titleEn: productId.toUpperCase(),
  coverColor: "#5b3a8c",
  image: null,
  price: 100_000,
  supporter: false,
  qty: 1,
  ...over,
});

const stored = (items: unknown, version: unknown = 4) => ({
  [CART_STORAGE_KEY]: JSON.stringify({ state: { items }, version }),
});

function storeWith(initial: Record<string, string> = {}) {
  const storage = memory(initial);
  const store = createCartStore(() => storage);
  const saved = () => JSON.parse(storage.data.get(CART_STORAGE_KEY) ?? "null");
  return { store, storage, saved };
}

describe("clampQty", () => {
  it.each([
    [0, 1],
    [-5, 1],
    [1, 1],
    [2.5, 3],
    [2.49, 2],
    [98.5, 99],
    [150, 99],
    [10_000, 99],
    [Number.NaN, 1],
    [Number.POSITIVE_INFINITY, 1],
  ])("%d gives %d", (n, qty) => {
    expect(clampQty(n)).toBe(qty);
  });
});

describe("operations", () => {
  it("raises the quantity of a line already there and keeps what it was added as", () => {
    const { store } = storeWith();
    const { add } = store.getState();
    add(line("a", { price: 90_000, supporter: true }));
    add(line("a", { price: 100_000, supporter: false }));
    add(line("b"));
    expect(store.getState().items.map((l) => [l.productId, l.qty, l.price, l.supporter])).toEqual([
      ["a", 2, 90_000, true],
      ["b", 1, 100_000, false],
    ]);
  });

  it("stops at 99 units however often a product is added", () => {
    const { store } = storeWith(stored([line("a", { qty: 99 })]));
    store.getState().add(line("a"));
    expect(store.getState().items[0]!.qty).toBe(99);
  });

  it.each([
    [0, 1],
    [-5, 1],
    [150, 99],
    [2.5, 3],
  ])("sets a quantity of %d as %d and ignores an unknown product", (n, qty) => {
    const { store } = storeWith(stored([line("a", { qty: 4 })]));
    store.getState().setQty("a", n);
    store.getState().setQty("zzz", 7);
    expect(store.getState().items.map((l) => [l.productId, l.qty])).toEqual([["a", qty]]);
  });

  it("derives the unit list, total and count from the lines in their order", () => {
    const items = [line("a", { qty: 2, price: 1_000 }), line("b", { price: 500 })];
    expect(unitIds(items)).toEqual(["a", "a", "b"]);
    expect(cartTotal(items)).toBe(2_500);
    expect(cartCount(items)).toBe(3);
  });

  it("writes every change as version 4", () => {
    const { store, saved } = storeWith();
    store.getState().add(line("a"));
    store.getState().remove("a");
    store.getState().add(line("b"));
    expect(saved()).toEqual({ state: { items: [line("b")] }, version: 4 });
    expect(store.getState().has("b")).toBe(true);
    store.getState().clear();
    expect(saved().state.items).toEqual([]);
  });
});

describe("stored state", () => {
  const old = { productId: "a", slug: "a", title: "عنوان", coverColor: "#123", price: 5_000 };

  it.each([
    [
      "a version-3 line without quantity, flag, picture or English title",
      [old],
      3,
      [line("a", { title: "عنوان", titleEn: "عنوان", coverColor: "#123", price: 5_000 })],
    ],
    [
      "a version-2 line with neither title",
      [{ ...old, title: undefined }],
      2,
      [line("a", { title: "", titleEn: "", coverColor: "#123", price: 5_000 })],
    ],
    [
      "a stored quantity of 10,000",
      [{ ...old, titleEn: "A", qty: 10_000 }],
      3,
      [line("a", { title: "عنوان", titleEn: "A", coverColor: "#123", price: 5_000, qty: 99 })],
    ],
    [
      "a fractional quantity and price",
      [{ ...old, titleEn: "A", qty: 2.5, price: 4_999.6 }],
      4,
      [line("a", { title: "عنوان", titleEn: "A", coverColor: "#123", price: 5_000, qty: 3 })],
    ],
    [
      "a negative price",
      [{ ...old, titleEn: "A", price: -1 }],
      4,
      [line("a", { title: "عنوان", titleEn: "A", coverColor: "#123", price: 0 })],
    ],
    [
      "a broken picture",
      [{ ...old, titleEn: "A", image: { src: 1 } }],
      4,
      [line("a", { title: "عنوان", titleEn: "A", coverColor: "#123", price: 5_000 })],
    ],
    [
      "lines without a product or a price, and a repeat",
      [old, { title: "x" }, { productId: "b" }, { ...old, price: 9 }, null, 7],
      4,
      [line("a", { title: "عنوان", titleEn: "عنوان", coverColor: "#123", price: 5_000 })],
    ],
  ])("reads %s", (_name, items, version, expected) => {
    const { store } = storeWith(stored(items, version));
    expect(store.getState().items).toEqual(expected);
  });

  it("keeps a version-4 line as it is and a picture that keeps the contract", () => {
    const a = line("a", { image: sampleImage(), qty: 3, supporter: true });
    const { store, storage } = storeWith(stored([a]));
    expect(store.getState().items).toEqual([a]);
    expect(storage.data.get(CART_STORAGE_KEY)).toBe(stored([a])[CART_STORAGE_KEY]);
  });

  it("writes a migrated state back at once as version 4", () => {
    const { saved } = storeWith(stored([old], 3));
    expect(saved()).toEqual({
      state: { items: [line("a", { title: "عنوان", titleEn: "عنوان", coverColor: "#123", price: 5_000 })] },
      version: 4,
    });
  });

  it.each([
    ["not JSON", "{oops"],
    ["a list", "[1]"],
    ["items that are not a list", JSON.stringify({ state: { items: { a: 1 } }, version: 4 })],
    ["a state of null", JSON.stringify({ state: null, version: 4 })],
    ["a version that is text", JSON.stringify({ state: { items: [line("a")] }, version: "4" })],
  ])("starts empty from %s", (_name, raw) => {
    const { store } = storeWith({ [CART_STORAGE_KEY]: raw });
    expect(store.getState().items).toEqual([]);
    store.getState().add(line("b"));
    expect(store.getState().items).toHaveLength(1);
  });
});
