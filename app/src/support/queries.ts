import { keepPreviousData, useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import type { TicketDetail } from "@mavlet/ui/contract";
import { useAuthStore } from "../session/authStore";
import { supportApi, type NewTicket } from "./api";
import { withReply } from "./tickets";

export const TICKETS_PAGE_SIZE = 20;

export const supportKeys = {
  all: ["support"] as const,
  topics: ["support", "topics"] as const,
  unread: ["support", "unread"] as const,
  ticketLists: ["support", "tickets"] as const,
  tickets: (status: string, page: number) => ["support", "tickets", status, page] as const,
  ticket: (id: string) => ["support", "ticket", id] as const,
};

const useSignedIn = () => useAuthStore((s) => s.user !== null);

export const useSupportTopics = () =>
  useQuery({
    queryKey: supportKeys.topics,
    queryFn: () => supportApi.getSupportTopics(),
    enabled: useSignedIn(),
    staleTime: 10 * 60_000,
  });

/** Answers arrive while the launcher is open, so the dot of the rail and the top bar keeps asking. */
export const useSupportUnread = () =>
  useQuery({
    queryKey: supportKeys.unread,
    queryFn: () => supportApi.getSupportUnread(),
    enabled: useSignedIn(),
    staleTime: 10_000,
    refetchInterval: 30_000,
    refetchOnWindowFocus: true,
    refetchOnMount: true,
  });

export const useTickets = (status: string, page: number) =>
  useQuery({
    queryKey: supportKeys.tickets(status, page),
    queryFn: () => supportApi.getTickets(status, page, TICKETS_PAGE_SIZE),
    enabled: useSignedIn(),
    staleTime: 5_000,
    refetchInterval: 20_000,
    refetchOnWindowFocus: true,
    refetchOnMount: "always",
    placeholderData: keepPreviousData,
  });

export const useTicket = (id: string | undefined) =>
  useQuery({
    queryKey: supportKeys.ticket(id ?? ""),
    queryFn: () => supportApi.getTicket(id!),
    enabled: Boolean(id),
    staleTime: 0,
    refetchInterval: 10_000,
    refetchOnWindowFocus: true,
    refetchOnMount: "always",
  });

export function useCreateTicket() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (ticket: NewTicket) => supportApi.createTicket(ticket),
    onSuccess: (ticket) => {
      client.setQueryData(supportKeys.ticket(ticket.id), ticket);
      void client.invalidateQueries({ queryKey: supportKeys.all });
    },
  });
}

export function useReplyTicket(ticketId: string) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: ({ body, attachmentIds }: { body: string; attachmentIds: string[] }) =>
      supportApi.replyTicket(ticketId, body, attachmentIds),
    onSuccess: (message) => {
      client.setQueryData<TicketDetail>(supportKeys.ticket(ticketId), (ticket) =>
        ticket ? withReply(ticket, message) : ticket,
      );
      void client.invalidateQueries({ queryKey: supportKeys.all });
    },
  });
}

export function useTicketStatus(ticketId: string) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (to: "solved" | "open") =>
      to === "solved" ? supportApi.solveTicket(ticketId) : supportApi.reopenTicket(ticketId),
    onSuccess: (ticket) => {
      client.setQueryData(supportKeys.ticket(ticketId), ticket);
      void client.invalidateQueries({ queryKey: supportKeys.all });
    },
  });
}

export function useMarkTicketRead() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (ticketId: string) => supportApi.markTicketRead(ticketId),
    onMutate: (ticketId) => {
      client.setQueryData<TicketDetail>(supportKeys.ticket(ticketId), (ticket) =>
        ticket ? { ...ticket, unread: false } : ticket,
      );
    },
    onSettled: () => {
      void client.invalidateQueries({ queryKey: supportKeys.unread });
      void client.invalidateQueries({ queryKey: supportKeys.ticketLists });
    },
  });
}
