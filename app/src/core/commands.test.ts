import { beforeEach, describe, expect, it, vi } from "vitest";
import { commandFixtures } from "@mavlet/ui/contract/fixtures";
import { cartApi } from "../cart/api";
import { homeApi } from "../home/api";
import { installApi } from "../install/api";
import { libraryApi } from "../library/api";
import { pollApi } from "../poll/api";
import { productApi } from "../product/api";
import { storeApi } from "../store/api";
import { supportApi } from "../support/api";
import { updateApi } from "../update/api";
import { walletApi } from "../wallet/api";
import { invokeCommand } from "./invoke";

vi.mock("./invoke", () => ({ invokeCommand: vi.fn() }));

const calls: Array<{ name: string; args: Record<string, unknown> | undefined }> = [];

/** Answers every command from the fixtures, or from `answers` where a test gives its own. */
function answerFrom(answers: Record<string, unknown> = commandFixtures()) {
  vi.mocked(invokeCommand).mockImplementation(async (name: string, args?: Record<string, unknown>) => {
    calls.push({ name, args });
    if (!(name in answers)) throw `Command ${name} not found`;
    return answers[name] as never;
  });
}

beforeEach(() => {
  calls.length = 0;
  answerFrom();
});

type Case = [string, () => Promise<unknown>, string, Record<string, unknown>];

describe("argument objects", () => {
  it.each<Case>([
    ["getCatalog()", () => storeApi.getCatalog(), "api_get_catalog", { query: {} }],
    [
      "getWalletTransactions()",
      () => walletApi.getWalletTransactions(),
      "api_get_wallet_transactions",
      { page: 1 },
    ],
    ["updateInstall()", () => updateApi.updateInstall(), "update_install", { restart: true }],
    ["getWallet()", () => walletApi.getWallet(), "api_get_wallet", {}],
    [
      "getPoll({top, sort})",
      () => pollApi.getPoll({ top: true, sort: "name" }),
      "api_get_poll",
      { roundId: "", query: "", mine: false, top: true, sort: "name", seed: "", page: 1 },
    ],
    [
      "downloadStart(id)",
      () => installApi.downloadStart("p-1"),
      "download_start",
      { productId: "p-1", version: null, component: null },
    ],
    [
      "detectInstall(id, dir)",
      () => installApi.detectInstall("p-1", "/games/w3"),
      "detect_install",
      { productId: "p-1", gameDir: "/games/w3", version: null },
    ],
    [
      "addComment without reply or rating",
      () => productApi.addComment("p-1", "متن", false),
      "api_add_comment",
      { productId: "p-1", body: "متن", spoiler: false, replyTo: null, rating: null },
    ],
    [
      "createTicket wraps its record",
      () =>
        supportApi.createTicket({
          topicId: "t",
          subject: "s",
          body: "b",
          attachmentIds: ["a"],
          diagnostics: { os: "linux" },
        }),
      "api_create_ticket",
      {
        args: {
          topicId: "t",
          productId: null,
          orderId: null,
          subject: "s",
          body: "b",
          attachmentIds: ["a"],
          diagnostics: { os: "linux" },
        },
      },
    ],
    [
      "pickSupportAttachment()",
      () => supportApi.pickSupportAttachment(),
      "api_support_pick_attachment",
      { ticketId: null },
    ],
    [
      "purchase with the caller's key",
      () => cartApi.purchase(["a", "a", "b"], "BAHAR", "key-1"),
      "api_purchase",
      { productIds: ["a", "a", "b"], idempotencyKey: "key-1", discountCode: "BAHAR" },
    ],
  ])("%s", async (_name, call, command, args) => {
    await call();
    expect(calls).toEqual([{ name: command, args }]);
  });

  it("gives every purchase without a key its own one and sends a missing code as null", async () => {
    await cartApi.purchase(["p-1"]);
    await cartApi.purchase(["p-1"], "");
    const [first, second] = calls.map((c) => c.args!);
    expect(first!.discountCode).toBeNull();
    expect(second!.discountCode).toBe("");
    expect(first!.idempotencyKey).toMatch(
      /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/,
    );
    expect(first!.idempotencyKey).not.toBe(second!.idempotencyKey);
  });
});

describe("results", () => {
  it("drops unknown members and fills defaults before a screen sees a result", async () => {
    answerFrom({ update_check: { available: true, currentVersion: "1.2.0", extra: "x" } });
    expect(await updateApi.updateCheck()).toEqual({
      available: true,
      currentVersion: "1.2.0",
      version: null,
      notes: null,
      pubDate: null,
      installBlocked: null,
    });
  });

  it("rejects a result that breaks its contract with something other than a command error", async () => {
    answerFrom({ api_get_wallet: { balance: { amount: -5, currency: "IRT" }, updatedAt: "" } });
    const failure = await walletApi.getWallet().catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(Error);
    expect(failure).not.toHaveProperty("code");
  });

  it.each([
    ["library", "api_get_library", () => libraryApi.getLibrary()],
    ["favorites", "api_get_favorites", () => productApi.getFavorites()],
    ["install guides", "api_get_install_guides", () => libraryApi.getInstallGuides()],
    ["download links", "api_get_download_links", () => libraryApi.getDownloadLinks("p")],
  ] as const)("the %s list refuses a reply without an items list", async (word, command, call) => {
    for (const reply of [{ items: null }, null, {}]) {
      answerFrom({ [command]: reply });
      await expect(call()).rejects.toThrow(`${word}: unexpected response shape (missing "items" array)`);
    }
    answerFrom({ [command]: { items: [] } });
    await expect(call()).resolves.toEqual([]);
  });

  it("hands out only the items of a listed reply", async () => {
    const slides = await homeApi.getHeroSlides();
    expect(slides).toHaveLength(1);
    expect(slides[0]!.id).toBe("h-1");
  });

  it("treats a cancelled attachment dialog as null and a cancelled save as false", async () => {
    answerFrom({ api_support_pick_attachment: null, api_support_save_attachment: { saved: false } });
    await expect(supportApi.pickSupportAttachment("tk-1")).resolves.toBeNull();
    await expect(supportApi.saveSupportAttachment("a-1", "x.png")).resolves.toBe(false);
    answerFrom({ api_support_save_attachment: null });
    await expect(supportApi.saveSupportAttachment("a-1", "x.png")).resolves.toBe(false);
  });

  it("passes a failure of the core through unchanged", async () => {
    const error = { code: "INSUFFICIENT_FUNDS", message: "موجودی کافی نیست" };
    vi.mocked(invokeCommand).mockRejectedValue(error);
    await expect(cartApi.purchase(["p"])).rejects.toBe(error);
  });
});
