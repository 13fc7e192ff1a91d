import { describe, expect, it } from "vitest";
import type { DownloadProgress, InstallGuide, InstallProgress } from "@mavlet/ui/contract";
import {
  blockedReason,
  controlView,
  guideFor,
  installPanelPlan,
  percentOf,
  wizardStep,
  type PanelEntitlement,
  type PanelProduct,
} from "./logic";

const download = (state: DownloadProgress["state"]): DownloadProgress => ({
  downloadId: "p",
  productId: "p",
  version: "1.0.0",
  state,
  downloadedBytes: 5,
  totalBytes: 10,
  error: null,
});
const install = (state: InstallProgress["state"]): InstallProgress => ({
  productId: "p",
  version: "1.0.0",
  state,
  processedFiles: 1,
  totalFiles: 2,
  error: null,
});
const detection = { productId: "p", version: "1.0.0", component: "steam", totalSizeBytes: 10 };

describe("percentOf", () => {
  it.each([
    [0, 0, 0],
    [5, 0, 0],
    [0, 10, 0],
    [1, 3, 33],
    [2, 3, 66],
    [999, 1000, 99],
    [10, 10, 100],
    [15, 10, 100],
  ])("%i of %i is %i percent", (part, whole, expected) => {
    expect(percentOf(part, whole)).toBe(expected);
  });
});

describe("controlView", () => {
  it.each([
    // installed record, install state, download state -> view
    [true, null, null, "installed"],
    [true, "done", "done", "installed"],
    [true, "reverting", "done", "working"],
    [true, "error", null, "installed"],
    [false, "verifying", "done", "working"],
    [false, "backing_up", null, "working"],
    [false, "installing", null, "working"],
    [false, "reverting", null, "working"],
    [false, "done", "done", "ready"],
    [false, "error", "done", "ready"],
    [false, "reverted", "done", "ready"],
    [false, "reverted", null, "start"],
    [false, null, "done", "ready"],
    [false, null, "running", "downloading"],
    [false, null, "paused", "downloading"],
    [false, null, "verifying", "downloading"],
    [false, null, "error", "start"],
    [false, null, null, "start"],
  ] as const)("record %s, install %s, download %s: %s", (record, i, d, view) => {
    expect(controlView(record, { install: i ? install(i) : null, download: d ? download(d) : null })).toBe(
      view,
    );
  });
});

describe("wizardStep", () => {
  it.each([
    [null, null, false, 1],
    [null, null, true, 2],
    [null, "error", true, 2],
    [null, "running", false, 3],
    [null, "paused", true, 3],
    [null, "verifying", true, 3],
    [null, "done", false, 4],
    ["verifying", null, false, 4],
    ["backing_up", null, false, 4],
    ["installing", "running", true, 4],
    ["reverting", null, false, 4],
    ["done", null, false, 4],
    ["error", null, true, 2],
    ["error", "done", true, 4],
    ["reverted", null, false, 1],
  ] as const)("install %s, download %s, detected %s: step %i", (i, d, detected, step) => {
    expect(
      wizardStep({
        install: i ? install(i) : null,
        download: d ? download(d) : null,
        detection: detected ? detection : null,
      }),
    ).toBe(step);
  });
});

describe("guideFor", () => {
  const guide = (platform: string, label = platform): InstallGuide => ({
    platform,
    label,
    installBody: "",
    uninstallBody: "",
    faqs: [],
    updatedAt: "",
  });
  const guides = [guide("pc", "first"), guide("android"), guide("pc", "second")];
  it.each([
    ["pc", 1, "first"],
    ["pc", 0, null],
    [" PC ", 2, "first"],
    [" PC ", 0, null],
    ["windows", 0, "first"], // an alias of pc: its guide, and no links needed as it is not "pc"
    ["android", 0, "android"],
    ["apk", 0, "android"],
    ["console", 3, null],
  ])("category %s with %i links: %s", (category, links, expected) => {
    expect(guideFor(guides, category, links)?.label ?? null).toBe(expected);
  });
  it("finds nothing before the guides have loaded", () => {
    expect(guideFor(undefined, "pc", 1)).toBeNull();
  });
});

describe("blockedReason", () => {
  it.each([
    [true, null, null],
    [true, "legacy", null],
    [false, null, "unreleased"],
    [false, "platform", "platform"],
    [false, "legacy", "legacy"],
    [false, "unreleased", "unreleased"],
  ] as const)("installable %s, reason %s: %s", (installable, reason, expected) => {
    expect(blockedReason({ installable, installBlockedReason: reason })).toBe(expected);
  });
});

describe("installPanelPlan", () => {
  const money = (amount: number) => ({ amount });
  const product = (over: Partial<PanelProduct> = {}): PanelProduct => ({
    category: "pc",
    price: money(100),
    supporterRelease: false,
    supporterPrice: null,
    comingSoon: false,
    preOrder: false,
    ...over,
  });
  const supporter = (over: Partial<PanelProduct> = {}) =>
    product({ price: money(0), supporterRelease: true, supporterPrice: money(50), ...over });
  const ent = (installable: boolean, reason: PanelEntitlement["installBlockedReason"] = null) => ({
    installable,
    installBlockedReason: reason,
  });

  it.each([
    // open: a supporter release the user does not own
    ["open pc, not loaded", supporter(), undefined, false, { kind: "pending" }, null],
    ["open pc, installable", supporter(), ent(true), false, { kind: "control" }, null],
    [
      "open pc, legacy",
      supporter(),
      ent(false, "legacy"),
      false,
      { kind: "blocked", reason: "legacy", dialog: { reason: "legacy", canAutoInstall: true } },
      null,
    ],
    [
      "open pc, unreleased",
      supporter(),
      ent(false, "unreleased"),
      false,
      { kind: "blocked", reason: "unreleased", dialog: null },
      null,
    ],
    [
      "open pc, no reason",
      supporter(),
      ent(false, null),
      false,
      { kind: "blocked", reason: "unreleased", dialog: null },
      null,
    ],
    [
      "open android, not loaded",
      supporter({ category: "android" }),
      undefined,
      false,
      { kind: "pending" },
      null,
    ],
    [
      "open android, platform",
      supporter({ category: "android" }),
      ent(false, "platform"),
      false,
      { kind: "dialog", dialog: { reason: null, canAutoInstall: false } },
      null,
    ],
    [
      "open android, unreleased",
      supporter({ category: "android" }),
      ent(false, "unreleased"),
      false,
      { kind: "unreleased" },
      null,
    ],
    [
      "open android, no reason",
      supporter({ category: "android" }),
      ent(false),
      false,
      { kind: "unreleased" },
      null,
    ],
    // a supporter release without a supporter price is an ordinary free product
    [
      "free, priceless supporter",
      supporter({ supporterPrice: null }),
      ent(true),
      false,
      { kind: "library" },
      "claim",
    ],
    // owned
    ["owned pc", product(), ent(true), true, { kind: "library" }, null],
    ["owned supporter", supporter(), ent(true), true, { kind: "library" }, null],
    ["owned, unreleased", product(), ent(false, "unreleased"), true, { kind: "unreleased" }, null],
    ["owned, no reason", product(), ent(false), true, { kind: "unreleased" }, null],
    [
      "owned console",
      product({ category: "console" }),
      ent(false, "platform"),
      true,
      { kind: "library" },
      null,
    ],
    ["owned legacy", product(), ent(false, "legacy"), true, { kind: "library" }, null],
    [
      "owned pre-order",
      product({ preOrder: true }),
      ent(false, "unreleased"),
      true,
      { kind: "unreleased" },
      null,
    ],
    ["owned, not loaded", product(), undefined, true, { kind: "library" }, null],
    // not owned
    ["locked paid", product(), ent(false), false, { kind: "library" }, "purchase"],
    ["locked free", product({ price: money(0) }), ent(false), false, { kind: "library" }, "claim"],
    ["coming soon", product({ comingSoon: true }), ent(false), false, { kind: "unreleased" }, "purchase"],
    ["pre-order", product({ preOrder: true }), undefined, false, { kind: "unreleased" }, "purchase"],
  ] as const)("%s", (_name, p, e, owned, body, lock) => {
    const plan = installPanelPlan(p, e, owned);
    expect(plan.body).toEqual(body);
    expect(plan.lock).toBe(lock);
  });

  it("offers the problem report unless the product is on pre-order", () => {
    expect(installPanelPlan(product(), ent(true), true).report).toBe(true);
    expect(installPanelPlan(product({ preOrder: true }), ent(true), true).report).toBe(false);
  });

  it("is open only to those who do not own it, and on pc only for the category pc itself", () => {
    expect(installPanelPlan(supporter(), ent(true), false)).toMatchObject({ open: true, pc: true });
    expect(installPanelPlan(supporter(), ent(true), true)).toMatchObject({ open: false });
    expect(installPanelPlan(product({ category: "windows" }), ent(true), true)).toMatchObject({ pc: false });
  });
});
