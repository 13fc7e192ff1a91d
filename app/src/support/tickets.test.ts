import { describe, expect, it } from "vitest";
import { SupportTopic, TicketDetail, TicketMessage } from "@mavlet/ui/contract";
import { sampleTicketDetail, sampleTicketMessage } from "@mavlet/ui/contract/fixtures";
import {
  authorLabel,
  diagnosticsEntries,
  formatAttachmentSize,
  groupByDay,
  messageTime,
  pageCount,
  ticketReady,
  withReply,
} from "./tickets";

describe("formatAttachmentSize", () => {
  it.each([
    [0, "0 بایت"],
    [1023, "1023 بایت"],
    [1024, "1 کیلوبایت"],
    [1535, "1 کیلوبایت"],
    [1536, "2 کیلوبایت"],
    [1_048_575, "1024 کیلوبایت"],
    [1_048_576, "1.0 مگابایت"],
    [1_572_864, "1.5 مگابایت"],
    [8_388_608, "8.0 مگابایت"],
  ])("%d bytes: %s", (bytes, text) => {
    expect(formatAttachmentSize(bytes)).toBe(text);
  });
});

const message = (id: string, createdAt: string) =>
  TicketMessage.parse(sampleTicketMessage({ id, createdAt }));

describe("groupByDay", () => {
  it("splits at the UTC date even when Tehran sees one day", () => {
    // 23:59 and 00:01 UTC are 03:29 and 03:31 of the same day in Tehran.
    const groups = groupByDay([message("a", "2024-03-01T23:59:00Z"), message("b", "2024-03-02T00:01:00Z")]);
    expect(groups.map((g) => [g.day, g.messages.map((m) => m.id)])).toEqual([
      ["2024-03-01", ["a"]],
      ["2024-03-02", ["b"]],
    ]);
  });

  it("keeps consecutive messages of one day together and starts again when a day comes back", () => {
    const groups = groupByDay([
      message("a", "2024-03-01T08:00:00Z"),
      message("b", "2024-03-01T20:00:00Z"),
      message("c", "2024-03-03T08:00:00Z"),
      message("d", "2024-03-01T09:00:00Z"),
    ]);
    expect(groups.map((g) => g.messages.map((m) => m.id))).toEqual([["a", "b"], ["c"], ["d"]]);
    expect(groups[0]!.first).toBe("2024-03-01T08:00:00Z");
  });
});

describe("messageTime", () => {
  it("writes the Tehran hour and minute in Persian digits, and nothing for a bad time", () => {
    expect(messageTime("2024-03-01T08:05:00Z")).toBe("۱۱:۳۵");
    expect(messageTime("soon")).toBe("");
  });
});

describe("authorLabel", () => {
  it.each([
    ["admin", "مریم", "تیم پشتیبانی"],
    ["system", "مریم", ""],
    ["user", "مریم", "مریم"],
    ["user", "  ", "شما"],
    ["user", undefined, "شما"],
  ] as const)("%s with the name %j: %j", (role, name, label) => {
    expect(authorLabel(role, name)).toBe(label);
  });
});

describe("diagnosticsEntries", () => {
  it("labels the known keys, keeps others as they are and leaves out empty values", () => {
    expect(
      diagnosticsEntries({
        launcherVersion: "1.2.0",
        os: "linux",
        webviewVersion: "",
        arch: null,
        gpu: "Mesa",
        cores: 8,
      }),
    ).toEqual([
      { key: "launcherVersion", label: "نسخه لانچر", value: "1.2.0" },
      { key: "os", label: "سیستم\u200cعامل", value: "linux" },
      { key: "gpu", label: "gpu", value: "Mesa" },
      { key: "cores", label: "cores", value: "8" },
    ]);
  });
});

describe("pageCount", () => {
  it.each([
    [0, 20, 1],
    [20, 20, 1],
    [21, 20, 2],
    [95, 20, 5],
  ])("%d tickets of %d a page: %d pages", (total, size, pages) => {
    expect(pageCount(total, size)).toBe(pages);
  });
});

describe("ticketReady", () => {
  const topic = (requiresProduct: boolean) =>
    SupportTopic.parse({
      id: "t",
      label: "t",
      position: 0,
      requiresProduct,
      requiresOrder: false,
      active: true,
    });
  it.each([
    [undefined, "", "سلام دنیا", false],
    [topic(false), "", "اب", false],
    [topic(false), "", "  اب  ", false],
    [topic(false), "", "ابپ", true],
    [topic(false), "", " ابپ ", true],
    [topic(true), "", "نصب نمی‌شود", false],
    [topic(true), "p-1", "نصب نمی‌شود", true],
  ])("topic %#: %s", (t, productId, subject, ready) => {
    expect(ticketReady(t, productId, subject)).toBe(ready);
  });
});

describe("withReply", () => {
  it("appends the message and puts the ticket back with the support team", () => {
    const ticket = TicketDetail.parse(sampleTicketDetail({ status: "pending" }));
    const reply = message("m-2", "2024-03-05T10:00:00Z");
    const next = withReply(ticket, reply);
    expect(next.messages.map((m) => m.id)).toEqual(["m-1", "m-2"]);
    expect(next.status).toBe("open");
    expect(next.lastMessageAt).toBe("2024-03-05T10:00:00Z");
    expect(ticket.messages).toHaveLength(1);
  });
});
