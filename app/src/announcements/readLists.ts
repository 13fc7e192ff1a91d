import type { Announcement } from "@mavlet/ui/contract";
import { formatNumber, readStoredText, writeStoredText, type KeyValueStorage } from "@mavlet/ui";
import { announcementTexts as T } from "./texts";

export const READ_KEY = "mavlet.announcements.read.v1";
export const POPUP_KEY = "mavlet.announcements.popup.v1";
/** Fired on the window whenever one of the two lists changes, so every badge and popup re-reads. */
export const LISTS_EVENT = "mavlet:announcements";
const KEEP = 200;

type Storage = () => KeyValueStorage | null;

/** The ids of a list; anything unreadable counts as an empty list, elements that are not texts are dropped. */
export function readIds(key: string, storage?: Storage): string[] {
  try {
    const value: unknown = JSON.parse(readStoredText(key, storage) ?? "[]");
    return Array.isArray(value) ? value.filter((id): id is string => typeof id === "string") : [];
  } catch {
    return [];
  }
}

export interface MarkLists {
  /** The ids of a list as this page knows them: what storage held at the first look, and every mark since. */
  ids: (key: string) => string[];
  /**
   * Adds an id to a list, keeping its last 200, and tells the page. An id already there changes
   * nothing. The page's own copy takes the mark whatever storage does with it: a storage that is full
   * or switched off keeps its old list, so the mark is forgotten at the next start but holds until
   * then (a popup that is closed stays closed, an opened announcement counts as read).
   */
  mark: (key: string, id: string) => void;
}

export function createMarkLists(storage?: Storage, notify: () => void = dispatchChange): MarkLists {
  const lists = new Map<string, string[]>();
  const ids = (key: string) => {
    let list = lists.get(key);
    if (!list) {
      list = readIds(key, storage);
      lists.set(key, list);
    }
    return list;
  };
  return {
    ids,
    mark: (key, id) => {
      const list = ids(key);
      if (list.includes(id)) return;
      const next = [...list, id].slice(-KEEP);
      lists.set(key, next);
      writeStoredText(key, JSON.stringify(next), storage);
      notify();
    },
  };
}

function dispatchChange() {
  window.dispatchEvent(new Event(LISTS_EVENT));
}

/** The page's lists: read from storage when first asked for, kept in memory from then on. */
const pageLists = createMarkLists();

export const listIds = (key: string) => pageLists.ids(key);
export const markRead = (id: string) => pageLists.mark(READ_KEY, id);
export const markPopupShown = (id: string) => pageLists.mark(POPUP_KEY, id);

export const unreadCount = (announcements: Announcement[], read: string[]): number =>
  announcements.filter((a) => !read.includes(a.id)).length;

export const badgeText = (count: number): string => (count > 9 ? T.manyUnread : formatNumber(count));

export const announcementPath = (id: string) => `/announcements/${encodeURIComponent(id)}`;

/** Where an announcement's button or popup leads: its own address unless the service gave one. */
export const announcementTarget = (a: Announcement): string => a.buttonHref || announcementPath(a.id);

/**
 * The announcement to pop up: the first one marked for it, unless that one was already shown or
 * read. Later ones wait until the service drops or unmarks the first.
 */
export function popupCandidate(
  announcements: Announcement[],
  read: string[],
  shown: string[],
): Announcement | null {
  const first = announcements.find((a) => a.popup);
  if (!first || read.includes(first.id) || shown.includes(first.id)) return null;
  return first;
}
