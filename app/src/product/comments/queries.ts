import { useInfiniteQuery, useMutation, useQueryClient } from "@tanstack/react-query";
import { toast } from "@mavlet/ui";
import { failureMessage } from "../../core/errors";
import { nextPageAfter } from "../../store/queries";
import { productApi } from "../api";
import { productKeys } from "../queries";
import { commentTexts as T } from "./texts";

const PAGE_SIZE = 10;

export const commentKeys = {
  comments: (productId: string) => ["comments", productId] as const,
  replies: (productId: string, commentId: string) => ["comments", productId, "replies", commentId] as const,
};

export const useComments = (productId: string) =>
  useInfiniteQuery({
    queryKey: commentKeys.comments(productId),
    queryFn: ({ pageParam }) => productApi.getComments(productId, pageParam, PAGE_SIZE),
    initialPageParam: 1,
    getNextPageParam: (last, _all, asked) => nextPageAfter(asked, PAGE_SIZE, last.total),
    staleTime: 30_000,
  });

export const useReplies = (productId: string, commentId: string, expanded: boolean) =>
  useInfiniteQuery({
    queryKey: commentKeys.replies(productId, commentId),
    queryFn: ({ pageParam }) => productApi.getCommentReplies(commentId, pageParam, PAGE_SIZE),
    initialPageParam: 1,
    getNextPageParam: (last, _all, asked) => nextPageAfter(asked, PAGE_SIZE, last.total),
    staleTime: 30_000,
    enabled: expanded,
  });

export interface NewComment {
  body: string;
  spoiler: boolean;
  replyTo?: string;
  rating?: number;
}

/** Posting: the comments (with every reply list) are read again, the product too when rated. */
export function useAddComment(productId: string) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (c: NewComment) => productApi.addComment(productId, c.body, c.spoiler, c.replyTo, c.rating),
    onSuccess: (comment) => {
      toast.success(comment.pending ? T.sentPending : T.sent);
      void queryClient.invalidateQueries({ queryKey: commentKeys.comments(productId) });
      if (comment.rating !== null)
        void queryClient.invalidateQueries({ queryKey: productKeys.product(productId) });
    },
    onError: (error) => toast.error(failureMessage(error, T.sendFailed)),
  });
}

export function useDeleteComment(productId: string) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (commentId: string) => productApi.deleteComment(commentId),
    onSuccess: () => {
      toast.info(T.deleted);
      void queryClient.invalidateQueries({ queryKey: commentKeys.comments(productId) });
      void queryClient.invalidateQueries({ queryKey: productKeys.product(productId) });
    },
    onError: () => toast.error(T.deleteFailed),
  });
}
