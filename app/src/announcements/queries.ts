import { useEffect, useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { useAuthStore } from "../session/authStore";
import { announcementsApi } from "./api";
import { LISTS_EVENT, POPUP_KEY, READ_KEY, listIds } from "./readLists";

export const announcementKeys = { all: ["announcements"] as const };

export const useAnnouncements = () =>
  useQuery({
    queryKey: announcementKeys.all,
    queryFn: () => announcementsApi.getAnnouncements(),
    enabled: useAuthStore((s) => s.user !== null),
    staleTime: 5 * 60_000,
    refetchInterval: 10 * 60_000,
  });

/** The read and shown lists as the page knows them, read again whenever either changes. */
export function useAnnouncementLists(): { read: string[]; shown: string[] } {
  const [, setVersion] = useState(0);
  useEffect(() => {
    const changed = () => setVersion((v) => v + 1);
    window.addEventListener(LISTS_EVENT, changed);
    return () => window.removeEventListener(LISTS_EVENT, changed);
  }, []);
  return { read: listIds(READ_KEY), shown: listIds(POPUP_KEY) };
}
