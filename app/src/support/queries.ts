import { useQuery } from "@tanstack/react-query";
import { supportApi } from "./api";

export const supportKeys = { unread: ["support", "unread"] as const };

export const useSupportUnread = () =>
  useQuery({ queryKey: supportKeys.unread, queryFn: () => supportApi.getSupportUnread() });
