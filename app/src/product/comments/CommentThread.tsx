import { useState } from "react";
import { Button, formatNumber, Skeleton } from "@mavlet/ui";
import type { Comment, TopComment } from "@mavlet/ui/contract";
import { CommentCard, CommentComposer } from "./CommentParts";
import { commentTexts as T } from "./texts";

export interface ThreadReplies {
  items: Comment[];
  total: number | undefined;
  isLoading: boolean;
  hasMore: boolean;
  isLoadingMore: boolean;
  onLoadMore: () => void;
}

export interface CommentThreadProps {
  thread: TopComment;
  currentUserName: string | null;
  expanded: boolean;
  onExpandedChange: (expanded: boolean) => void;
  replies: ThreadReplies;
  replyPending: boolean;
  onReply: (target: Comment, body: string, spoiler: boolean, done: () => void) => void;
  onDelete: (comment: Comment) => void;
}

/** A top-level comment with its replies ten at a time, and one reply form open at a time. */
export function CommentThread({
  thread,
  currentUserName,
  expanded,
  onExpandedChange,
  replies,
  replyPending,
  onReply,
  onDelete,
}: CommentThreadProps) {
  const [replyingTo, setReplyingTo] = useState<string | null>(null);
  const canReply = Boolean(currentUserName);
  const total = replies.total ?? thread.replyCount;
  const toggleReply = (c: Comment) => setReplyingTo((id) => (id === c.id ? null : c.id));

  const form = (target: Comment) =>
    replyingTo === target.id && (
      <div className="flex flex-col gap-2 ps-6">
        <p className="text-xs text-[var(--text-muted)]">
          {T.replyTo} {target.authorName}
        </p>
        <CommentComposer
          authorName={currentUserName ?? ""}
          placeholder={T.replyPlaceholder}
          submitLabel={T.sendReply}
          pending={replyPending}
          autoFocus
          ratable={false}
          onCancel={() => setReplyingTo(null)}
          onSubmit={(body, spoiler, _rating, reset) =>
            onReply(target, body, spoiler, () => {
              reset();
              setReplyingTo(null);
              onExpandedChange(true);
            })
          }
        />
      </div>
    );

  return (
    <div className="flex flex-col gap-2" data-thread={thread.id}>
      <CommentCard
        comment={thread}
        onReply={canReply ? () => toggleReply(thread) : undefined}
        onDelete={() => onDelete(thread)}
      />
      {form(thread)}
      {total > 0 && (
        <div className="flex flex-col gap-2 border-s border-white/10 ps-6">
          {!expanded ? (
            <Button variant="ghost" size="sm" className="self-start" onClick={() => onExpandedChange(true)}>
              {T.showReplies(formatNumber(total))}
            </Button>
          ) : (
            <>
              {replies.isLoading ? (
                <>
                  <Skeleton className="h-16" />
                  <Skeleton className="h-16" />
                </>
              ) : (
                replies.items.map((reply) => (
                  <div key={reply.id} className="flex flex-col gap-2">
                    <CommentCard
                      comment={reply}
                      isReply
                      onReply={canReply ? () => toggleReply(reply) : undefined}
                      onDelete={() => onDelete(reply)}
                    />
                    {form(reply)}
                  </div>
                ))
              )}
              <div className="flex gap-2">
                {replies.hasMore && (
                  <Button
                    variant="ghost"
                    size="sm"
                    disabled={replies.isLoadingMore}
                    onClick={replies.onLoadMore}
                  >
                    {replies.isLoadingMore ? T.loadingMore : T.moreReplies}
                  </Button>
                )}
                <Button variant="ghost" size="sm" onClick={() => onExpandedChange(false)}>
                  {T.hideReplies}
                </Button>
              </div>
            </>
          )}
        </div>
      )}
    </div>
  );
}
