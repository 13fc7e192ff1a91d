import { describe, expect, it, vi } from "vitest";
import { Announcement } from "@mavlet/ui/contract";
import { sampleAnnouncement } from "@mavlet/ui/contract/fixtures";
import type { KeyValueStorage } from "@mavlet/ui";
import { memoryStorage as memory } from "@mavlet/ui/storage/memory";
import {
  READ_KEY,
  announcementTarget,
  badgeText,
  createMarkLists,
  popupCandidate,
  readIds,
  unreadCount,
} from "./readLists";

const announcement = (id: string, over: Record<string, unknown> = {}) =>
  Announcement.parse(sampleAnnouncement({ id, title: id, ...over }));

describe("readIds", () => {
  it.each([
    ["missing", undefined, []],
    ["a list", '["a","b"]', ["a", "b"]],
    ["not JSON", "[a", []],
    ["an object", '{"a":1}', []],
    ["a text", '"a"', []],
    ["null", "null", []],
    ["a list with other values", '["a",1,null,{"id":"b"},"c"]', ["a", "c"]],
  ])("reads %s", (_name, stored, ids) => {
    const storage = memory(stored === undefined ? {} : { [READ_KEY]: stored });
    expect(readIds(READ_KEY, () => storage)).toEqual(ids);
  });

  it("reads a storage that throws as empty", () => {
    const broken = {
      getItem: () => {
        throw new Error("denied");
      },
    } as unknown as KeyValueStorage;
    expect(readIds(READ_KEY, () => broken)).toEqual([]);
  });
});

describe("mark", () => {
  const quiet = () => {};

  it("appends a new id and tells the page; an id already there changes nothing", () => {
    const storage = memory({ [READ_KEY]: '["a"]' });
    const notify = vi.fn();
    const lists = createMarkLists(() => storage, notify);
    lists.mark(READ_KEY, "b");
    expect(storage.data.get(READ_KEY)).toBe('["a","b"]');
    expect(lists.ids(READ_KEY)).toEqual(["a", "b"]);
    expect(notify).toHaveBeenCalledTimes(1);
    lists.mark(READ_KEY, "a");
    expect(storage.data.get(READ_KEY)).toBe('["a","b"]');
    expect(notify).toHaveBeenCalledTimes(1);
  });

  it.each([
    [
      "refuses every write",
      {
        getItem: () => '["a"]',
        setItem: () => {
          throw new DOMException("full", "QuotaExceededError");
        },
        removeItem: () => {},
      } as KeyValueStorage,
    ],
    ["is not there", null],
  ])("holds a mark for the page's life when storage %s, and tells the page", (_name, storage) => {
    const notify = vi.fn();
    const lists = createMarkLists(() => storage, notify);
    lists.mark(READ_KEY, "b");
    expect(lists.ids(READ_KEY)).toEqual(storage ? ["a", "b"] : ["b"]);
    expect(notify).toHaveBeenCalledTimes(1);
    // Marked once: a second close of the same popup changes nothing.
    lists.mark(READ_KEY, "b");
    expect(notify).toHaveBeenCalledTimes(1);
  });

  it("keeps the last 200 ids, so the oldest counts as unread again", () => {
    const ids = Array.from({ length: 200 }, (_, i) => `id-${i}`);
    const storage = memory({ [READ_KEY]: JSON.stringify(ids) });
    const lists = createMarkLists(() => storage, quiet);
    lists.mark(READ_KEY, "id-200");
    expect(lists.ids(READ_KEY)).toEqual(readIds(READ_KEY, () => storage));
    const kept = readIds(READ_KEY, () => storage);
    expect(kept).toHaveLength(200);
    expect(kept[0]).toBe("id-1");
    expect(kept.at(-1)).toBe("id-200");
    expect(unreadCount([announcement("id-0"), announcement("id-1")], kept)).toBe(1);
  });

  it("starts over from a list that cannot be read", () => {
    const storage = memory({ [READ_KEY]: "{broken" });
    createMarkLists(() => storage, quiet).mark(READ_KEY, "x");
    expect(storage.data.get(READ_KEY)).toBe('["x"]');
  });
});

describe("unreadCount and badgeText", () => {
  it.each([
    [0, "۰"],
    [9, "۹"],
    [10, "۹+"],
    [250, "۹+"],
  ])("%d unread: %s", (count, text) => {
    const list = Array.from({ length: count }, (_, i) => announcement(`a-${i}`));
    expect(unreadCount(list, ["other"])).toBe(count);
    expect(badgeText(unreadCount(list, []))).toBe(text);
  });
});

describe("announcementTarget", () => {
  it.each([
    [{ buttonHref: "/store/abc" }, "/store/abc"],
    [{ buttonHref: "https://mavlet.ir/x" }, "https://mavlet.ir/x"],
    [{ buttonHref: "" }, "/announcements/a%2Fb%20c"],
  ])("%j", (over, target) => {
    expect(announcementTarget(announcement("a/b c", over))).toBe(target);
  });
});

describe("popupCandidate", () => {
  const list = [announcement("a"), announcement("b", { popup: true }), announcement("c", { popup: true })];
  it.each([
    ["the first popup announcement", [], [], "b"],
    ["none when it was opened from the list", ["b"], [], null],
    ["none when it was shown: a later one waits", [], ["b"], null],
    ["the first even when a later one was shown", [], ["c"], "b"],
  ])("%s", (_name, read, shown, id) => {
    expect(popupCandidate(list, read, shown)?.id ?? null).toBe(id);
  });

  it("is none without popup announcements", () => {
    expect(popupCandidate([announcement("a")], [], [])).toBeNull();
  });
});
