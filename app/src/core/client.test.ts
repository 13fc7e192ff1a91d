import { describe, expect, it } from "vitest";
import { commandFixtures } from "@mavlet/ui/contract/fixtures";
import { createCommandClient } from "./client";
import type { InvokeFn } from "./invoke";

function fakeCore(answers: Record<string, unknown> = commandFixtures()) {
  const calls: Array<{ name: string; args: Record<string, unknown> | undefined }> = [];
  const invoke = (async (name: string, args?: Record<string, unknown>) => {
    calls.push({ name, args });
    if (!(name in answers)) throw `Command ${name} not found`;
    return answers[name];
  }) as InvokeFn;
  return { client: createCommandClient(invoke), calls };
}

type Client = ReturnType<typeof fakeCore>["client"];
type Case = [string, (c: Client) => Promise<unknown>, string, Record<string, unknown>];

describe("argument objects", () => {
  it.each<Case>([
    ["getCatalog()", (c) => c.getCatalog(), "api_get_catalog", { query: {} }],
    ["getWalletTransactions()", (c) => c.getWalletTransactions(), "api_get_wallet_transactions", { page: 1 }],
    ["updateInstall()", (c) => c.updateInstall(), "update_install", { restart: true }],
    ["getWallet()", (c) => c.getWallet(), "api_get_wallet", {}],
    [
      "getPoll({top, sort})",
      (c) => c.getPoll({ top: true, sort: "name" }),
      "api_get_poll",
      { roundId: "", query: "", mine: false, top: true, sort: "name", seed: "", page: 1 },
    ],
    [
      "downloadStart(id)",
      (c) => c.downloadStart("p-1"),
      "download_start",
      { productId: "p-1", version: null, component: null },
    ],
    [
      "detectInstall(id, dir)",
      (c) => c.detectInstall("p-1", "/games/w3"),
      "detect_install",
      { productId: "p-1", gameDir: "/games/w3", version: null },
    ],
    [
      "addComment without reply or rating",
      (c) => c.addComment("p-1", "متن", false),
      "api_add_comment",
      { productId: "p-1", body: "متن", spoiler: false, replyTo: null, rating: null },
    ],
    [
      "createTicket wraps its record",
      (c) =>
        c.createTicket({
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
      (c) => c.pickSupportAttachment(),
      "api_support_pick_attachment",
      { ticketId: null },
    ],
  ])("%s", async (_name, call, command, args) => {
    const core = fakeCore();
    await call(core.client);
    expect(core.calls).toEqual([{ name: command, args }]);
  });

  it("gives every purchase its own idempotency key and sends a missing code as null", async () => {
    const core = fakeCore();
    await core.client.purchase(["p-1"]);
    await core.client.purchase(["p-1"], "");
    const [first, second] = core.calls.map((c) => c.args!);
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
    const { client } = fakeCore({
      update_check: { available: true, currentVersion: "1.2.0", extra: "x" },
    });
    expect(await client.updateCheck()).toEqual({
      available: true,
      currentVersion: "1.2.0",
      version: null,
      notes: null,
      pubDate: null,
    });
  });

  it("rejects a result that breaks its contract with something other than a command error", async () => {
    const { client } = fakeCore({
      api_get_wallet: { balance: { amount: -5, currency: "IRT" }, updatedAt: "" },
    });
    const failure = await client.getWallet().catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(Error);
    expect(failure).not.toHaveProperty("code");
  });

  it.each([
    ["getLibrary", "api_get_library", "library"],
    ["getFavorites", "api_get_favorites", "favorites"],
    ["getInstallGuides", "api_get_install_guides", "install guides"],
  ] as const)("%s refuses a reply without an items list", async (method, command, word) => {
    for (const reply of [{ items: null }, null]) {
      const { client } = fakeCore({ [command]: reply });
      await expect(client[method]()).rejects.toThrow(
        `${word}: unexpected response shape (missing "items" array)`,
      );
    }
    const { client } = fakeCore({ [command]: { items: [] } });
    await expect(client[method]()).resolves.toEqual([]);
  });

  it("getDownloadLinks refuses a reply without an items list", async () => {
    const { client } = fakeCore({ api_get_download_links: {} });
    await expect(client.getDownloadLinks("p")).rejects.toThrow(
      'download links: unexpected response shape (missing "items" array)',
    );
  });

  it("hands out only the items of a listed reply", async () => {
    const { client } = fakeCore();
    const slides = await client.getHeroSlides();
    expect(slides).toHaveLength(1);
    expect(slides[0]!.id).toBe("h-1");
  });

  it("treats a cancelled attachment dialog as null and a cancelled save as false", async () => {
    const { client } = fakeCore({
      api_support_pick_attachment: null,
      api_support_save_attachment: { saved: false },
    });
    await expect(client.pickSupportAttachment("tk-1")).resolves.toBeNull();
    await expect(client.saveSupportAttachment("a-1", "x.png")).resolves.toBe(false);
    const saved = fakeCore({ api_support_save_attachment: null });
    await expect(saved.client.saveSupportAttachment("a-1", "x.png")).resolves.toBe(false);
  });

  it("passes a failure of the core through unchanged", async () => {
    const error = { code: "INSUFFICIENT_FUNDS", message: "موجودی کافی نیست" };
    const invoke = (async () => {
      throw error;
    }) as InvokeFn;
    await expect(createCommandClient(invoke).purchase(["p"])).rejects.toBe(error);
  });
});
