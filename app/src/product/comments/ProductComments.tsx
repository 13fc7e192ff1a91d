import { useState } from "react";
import { Button, EmptyState, formatNumber, Skeleton } from "@mavlet/ui";
import type { Comment, RatingSummary, TopComment } from "@mavlet/ui/contract";
import { useAuthStore } from "../../session/authStore";
import { Section } from "../ProductSections";
import { CommentComposer, CommentsSection, StarRating } from "./CommentParts";
import { CommentThread } from "./CommentThread";
import { useAddComment, useComments, useDeleteComment, useReplies } from "./queries";
import { commentTexts as T } from "./texts";

function Thread({
  productId,
  thread,
  currentUserName,
  onDelete,
}: {
  productId: string;
  thread: TopComment;
  currentUserName: string | null;
  onDelete: (c: Comment) => void;
}) {
  const [expanded, setExpanded] = useState(false);
  const replies = useReplies(productId, thread.id, expanded);
  const add = useAddComment(productId);
  return (
    <CommentThread
      thread={thread}
      currentUserName={currentUserName}
      expanded={expanded}
      onExpandedChange={setExpanded}
      replies={{
        items: replies.data?.pages.flatMap((p) => p.items) ?? [],
        total: replies.data?.pages[0]?.total,
        isLoading: replies.isPending,
        hasMore: replies.hasNextPage,
        isLoadingMore: replies.isFetchingNextPage,
        onLoadMore: () => void replies.fetchNextPage(),
      }}
      replyPending={add.isPending}
      onReply={(target, body, spoiler, done) =>
        add.mutate({ body, spoiler, replyTo: target.id }, { onSuccess: done })
      }
      onDelete={onDelete}
    />
  );
}

/** The comments of a product page: the rating summary, the form, and the threads ten at a time. */
export function ProductComments({
  productId,
  rating,
  myRating,
}: {
  productId: string;
  rating: RatingSummary;
  myRating: number | null;
}) {
  const user = useAuthStore((s) => s.user);
  const comments = useComments(productId);
  const add = useAddComment(productId);
  const remove = useDeleteComment(productId);
  const threads = comments.data?.pages.flatMap((p) => p.items) ?? [];
  const total = comments.data?.pages[0]?.total ?? 0;
  const name = user?.displayName ?? null;
  return (
    <Section id="comments">
      <CommentsSection total={total} rating={rating}>
        {user && (
          <div className="glass flex flex-col gap-3 rounded-[var(--radius-3xl)] p-4">
            {myRating !== null && (
              <p className="flex flex-wrap items-center gap-1.5 text-sm" data-my-rating={myRating}>
                {T.yourRating}
                <StarRating value={myRating} />
                {formatNumber(myRating)}
                <span className="text-[var(--text-muted)]">{T.changeRating}</span>
              </p>
            )}
            <CommentComposer
              authorName={user.displayName}
              placeholder={T.placeholder}
              submitLabel={T.submit}
              pending={add.isPending}
              ratable={myRating === null}
              onSubmit={(body, spoiler, stars, reset) =>
                add.mutate({ body, spoiler, ...(stars > 0 ? { rating: stars } : {}) }, { onSuccess: reset })
              }
            />
            <p className="text-xs leading-6 text-[var(--text-muted)]">{T.note}</p>
          </div>
        )}
        {comments.isPending ? (
          <>
            <Skeleton className="h-24" />
            <Skeleton className="h-24" />
            <Skeleton className="h-24" />
          </>
        ) : threads.length === 0 ? (
          <EmptyState title={T.emptyTitle} description={T.emptyText} />
        ) : (
          threads.map((thread) => (
            <Thread
              key={thread.id}
              productId={productId}
              thread={thread}
              currentUserName={name}
              onDelete={(c) => remove.mutate(c.id)}
            />
          ))
        )}
        {comments.hasNextPage && (
          <Button
            variant="secondary"
            className="self-center"
            disabled={comments.isFetchingNextPage}
            onClick={() => void comments.fetchNextPage()}
          >
            {comments.isFetchingNextPage ? T.loadingMore : T.more}
          </Button>
        )}
      </CommentsSection>
    </Section>
  );
}
