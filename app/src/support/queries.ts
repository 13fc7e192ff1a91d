import { useQuery } from "@tanstack/react-query";
import { CommandClient } from "../core/client";

export const supportKeys = { unread: ["support", "unread"] as const };

export const useSupportUnread = () =>
  useQuery({ queryKey: supportKeys.unread, queryFn: () => CommandClient.getSupportUnread() });
