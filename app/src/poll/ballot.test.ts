import { describe, expect, it } from "vitest";
import { sampleBallot, samplePollTitle } from "@mavlet/ui/contract/fixtures";
import type { Ballot, PollPage } from "@mavlet/ui/contract";
import {
  applyChoice,
  asSort,
  choiceMeter,
  pickRandom,
  pollSeed,
  titleColour,
  withBallot,
  type PollView,
} from "./ballot";

const plain = (s: string) => s.replace(/\u200c/g, "");
const ballot = (over: Partial<Ballot> = {}): Ballot => ({ ...sampleBallot(), ...over });

describe("choiceMeter", () => {
  it.each([
    [
      "some left",
      { votes: 5, used: 2, remaining: 3 },
      true,
      40,
      false,
      "۳ انتخاب دیگر دارید. هر انتخاب را هر وقت خواستید میتوانید بردارید.",
    ],
    [
      "all spent",
      { votes: 5, used: 5, remaining: 0 },
      true,
      100,
      true,
      "همهی انتخابهایتان را ثبت کردهاید. برای انتخاب بازی تازه، یکی از انتخابهای قبلی را بردارید.",
    ],
    [
      "a closed round",
      { votes: 5, used: 1, remaining: 4 },
      false,
      20,
      false,
      "این نظرسنجی بسته شده و نتیجهاش نهایی است. از اینجا فقط انتخابهای خودتان را میبینید.",
    ],
    [
      "no votes at all",
      { votes: 0, used: 0, remaining: 0 },
      true,
      0,
      true,
      "همهی انتخابهایتان را ثبت کردهاید. برای انتخاب بازی تازه، یکی از انتخابهای قبلی را بردارید.",
    ],
    [
      "more used than given",
      { votes: 2, used: 3, remaining: 0 },
      true,
      100,
      true,
      "همهی انتخابهایتان را ثبت کردهاید. برای انتخاب بازی تازه، یکی از انتخابهای قبلی را بردارید.",
    ],
    [
      "a third, rounded",
      { votes: 3, used: 1, remaining: 2 },
      true,
      33,
      false,
      "۲ انتخاب دیگر دارید. هر انتخاب را هر وقت خواستید میتوانید بردارید.",
    ],
  ])("%s", (_case, over, open, percent, spent, text) => {
    const meter = choiceMeter(ballot(over), open);
    expect(meter.percent).toBe(percent);
    expect(meter.spent).toBe(spent);
    expect(plain(meter.text)).toBe(text);
  });

  it("states the base and the step", () => {
    expect(plain(choiceMeter(ballot({ base: 2, step: 1 }), true).rule)).toBe(
      "پایهی انتخابها ۲ است و با هر فارسیسازی که میخرید ۱ انتخاب دیگر اضافه میشود — بدون سقف.",
    );
  });
});

const page = (over: Partial<PollPage> = {}): PollPage => ({
  round: null,
  ballot: ballot({ votes: 5, used: 1, remaining: 4 }),
  items: [samplePollTitle({ id: "a" }), samplePollTitle({ id: "b", votedByMe: true })] as PollPage["items"],
  total: 2,
  page: 1,
  pageSize: 24,
  myVotes: ["b"],
  topSize: 50,
  sort: "random",
  ...over,
});
const view = (...pages: PollPage[]): PollView => ({ pages, pageParams: pages.map((_, i) => i + 1) });

describe("applyChoice", () => {
  it("counts a vote in every page and marks the title wherever it is listed", () => {
    const next = applyChoice(
      view(page(), page({ items: [samplePollTitle({ id: "c" })] as PollPage["items"] })),
      "a",
      true,
    );
    for (const p of next.pages) {
      expect(p.ballot).toMatchObject({ used: 2, remaining: 3 });
      expect(p.myVotes).toEqual(["b", "a"]);
    }
    expect(next.pages[0]!.items.map((t) => t.votedByMe)).toEqual([true, true]);
    expect(next.pages[1]!.items[0]!.votedByMe).toBe(false);
  });

  it("gives a choice back on a retraction", () => {
    const next = applyChoice(view(page()), "b", false);
    expect(next.pages[0]!.ballot).toMatchObject({ used: 0, remaining: 5 });
    expect(next.pages[0]!.myVotes).toEqual([]);
    expect(next.pages[0]!.items[1]!.votedByMe).toBe(false);
  });

  it("changes nothing when the first page already shows the outcome", () => {
    const before = view(page());
    expect(applyChoice(before, "b", true)).toBe(before);
    expect(applyChoice(before, "a", false)).toBe(before);
  });

  it("never counts below zero used or remaining", () => {
    const retracted = applyChoice(
      view(page({ ballot: ballot({ votes: 5, used: 0, remaining: 5 }) })),
      "b",
      false,
    );
    expect(retracted.pages[0]!.ballot).toMatchObject({ used: 0, remaining: 5 });
    const cast = applyChoice(view(page({ ballot: ballot({ votes: 2, used: 2, remaining: 0 }) })), "a", true);
    expect(cast.pages[0]!.ballot).toMatchObject({ used: 3, remaining: 0 });
  });

  it("puts the service's ballot into every page", () => {
    const served = ballot({ votes: 9, used: 4, remaining: 5 });
    expect(withBallot(view(page(), page()), served).pages.map((p) => p.ballot)).toEqual([served, served]);
  });
});

describe("pollSeed", () => {
  it("is sixteen lowercase hexadecimal digits, new every time", () => {
    const seeds = new Set(Array.from({ length: 50 }, pollSeed));
    expect(seeds.size).toBe(50);
    for (const seed of seeds) expect(seed).toMatch(/^[0-9a-f]{16}$/);
  });
});

describe("titleColour", () => {
  it.each([
    ["", "oklch(0.55 0.13 0)"],
    ["a", "oklch(0.55 0.13 97)"],
    ["ab", "oklch(0.55 0.13 225)"],
    ["zz", "oklch(0.55 0.13 304)"],
  ])("%j: %s", (id, colour) => {
    expect(titleColour(id)).toBe(colour);
  });
});

describe("pickRandom", () => {
  it("takes at most the asked number, each item once", () => {
    const items = [1, 2, 3, 4, 5, 6];
    const picked = pickRandom(items, 4);
    expect(picked).toHaveLength(4);
    expect(new Set(picked).size).toBe(4);
    expect(pickRandom([1, 2], 4).sort()).toEqual([1, 2]);
    expect(items).toEqual([1, 2, 3, 4, 5, 6]);
  });

  it("swaps each place with a uniformly chosen later one", () => {
    // random() = 0.99 always picks the last remaining place.
    expect(pickRandom([1, 2, 3, 4, 5], 3, () => 0.99)).toEqual([5, 1, 2]);
    expect(pickRandom([1, 2, 3, 4, 5], 3, () => 0)).toEqual([1, 2, 3]);
  });
});

describe("asSort", () => {
  it.each([
    ["random", "random"],
    ["name", "name"],
    ["year", "year"],
    ["votes", "random"],
    ["", "random"],
  ])("%j becomes %s", (value, sort) => expect(asSort(value)).toBe(sort));
});
