import { useState, type ReactNode } from "react";
import {
  Badge,
  Button,
  cx,
  formatDate,
  formatNumber,
  ShieldCheckIcon,
  StarIcon,
  TrashIcon,
  WarningIcon,
} from "@mavlet/ui";
import type { Comment, RatingSummary } from "@mavlet/ui/contract";
import { avatarHue, avatarInitial, canSend, MAX_BODY, ratingBars, starFill } from "./logic";
import { commentTexts as T } from "./texts";

/** Five stars filled to the value, fractions included; decoration only. */
export function StarRating({ value, className }: { value: number; className?: string }) {
  return (
    <span className={cx("inline-flex gap-0.5", className)} aria-hidden="true" data-stars={value}>
      {[1, 2, 3, 4, 5].map((n) => (
        <span key={n} className="relative size-4 text-[var(--border)]">
          <StarIcon className="absolute inset-0 size-4" fill="currentColor" stroke="none" />
          <span
            className="absolute inset-y-0 start-0 overflow-hidden text-[var(--warning)]"
            style={{ width: `${starFill(value, n) * 100}%` }}
          >
            <StarIcon className="size-4" fill="currentColor" stroke="none" />
          </span>
        </span>
      ))}
    </span>
  );
}

/** Five stars to choose a rating from; the chosen star again clears the choice. */
export function StarPicker({ value, onChange }: { value: number; onChange: (value: number) => void }) {
  const [preview, setPreview] = useState(0);
  const lit = preview || value;
  return (
    <div className="flex items-center gap-3">
      <div
        role="radiogroup"
        aria-label={T.pickerLabel}
        className="flex gap-1"
        onPointerLeave={() => setPreview(0)}
        onBlur={() => setPreview(0)}
      >
        {[1, 2, 3, 4, 5].map((n) => (
          <button
            key={n}
            type="button"
            role="radio"
            aria-checked={value === n}
            aria-label={T.star(formatNumber(n), T.starLabels[n - 1]!)}
            onPointerEnter={() => setPreview(n)}
            onFocus={() => setPreview(n)}
            onClick={() => onChange(value === n ? 0 : n)}
            className={cx("transition-colors", n <= lit ? "text-[var(--warning)]" : "text-[var(--border)]")}
          >
            <StarIcon className="size-6" fill="currentColor" stroke="none" />
          </button>
        ))}
      </div>
      <span className="text-xs text-[var(--text-muted)]">{lit ? T.starLabels[lit - 1] : T.optional}</span>
    </div>
  );
}

export function CommentAvatar({ name, isAdmin }: { name: string; isAdmin: boolean }) {
  if (isAdmin) {
    return (
      <span className="grid size-9 shrink-0 place-items-center rounded-full bg-gradient-to-br from-[var(--grad-from)] to-[var(--grad-to)] text-white">
        <ShieldCheckIcon className="size-5" />
      </span>
    );
  }
  const h = avatarHue(name);
  return (
    <span
      className="grid size-9 shrink-0 place-items-center rounded-full text-sm font-bold"
      style={{ background: `hsl(${h} 70% 45% / 0.18)`, color: `hsl(${h} 85% 65%)` }}
      aria-hidden="true"
    >
      {avatarInitial(name)}
    </span>
  );
}

/** A spoiler stays blurred until the reader asks for it; then it stays open while on screen. */
export function SpoilerBody({ body }: { body: string }) {
  const [shown, setShown] = useState(false);
  if (shown) {
    return (
      <div className="flex flex-col gap-1">
        <Badge tone="warning">{T.spoiler}</Badge>
        <p className="whitespace-pre-line">{body}</p>
      </div>
    );
  }
  return (
    <div className="relative">
      <p className="select-none whitespace-pre-line blur-sm" aria-hidden="true">
        {body}
      </p>
      <button
        type="button"
        onClick={() => setShown(true)}
        className="absolute inset-0 flex items-center justify-center gap-2 rounded-[var(--radius-control)] bg-black/40 text-sm text-[var(--warning)]"
      >
        <WarningIcon className="size-4" />
        {T.spoilerWarning}
      </button>
    </div>
  );
}

export function CommentCard({
  comment,
  isReply = false,
  onReply,
  onDelete,
}: {
  comment: Comment;
  isReply?: boolean;
  onReply?: () => void;
  onDelete?: () => void;
}) {
  const pinned = comment.pinned && !isReply;
  return (
    <article
      className={cx(
        "flex flex-col gap-2 rounded-[var(--radius-2xl)] border p-3 text-sm",
        comment.isAdmin ? "bg-[color-mix(in_oklch,var(--primary)_10%,transparent)]" : "bg-white/[0.03]",
        pinned && "ring-1 ring-[var(--primary)]",
        comment.pending && "border-dashed",
      )}
      data-comment={comment.id}
    >
      <header className="flex flex-wrap items-center gap-2">
        <CommentAvatar name={comment.authorName} isAdmin={comment.isAdmin} />
        <span className={cx("font-semibold", comment.isAdmin && "text-[var(--primary)]")}>
          {comment.authorName}
        </span>
        {comment.pending && <Badge tone="warning">{T.pending}</Badge>}
        {pinned && <Badge tone="primary">{T.pinned}</Badge>}
        {comment.isAdmin && <Badge tone="primary">{T.staff}</Badge>}
        {comment.isBuyer && !comment.isAdmin && <Badge tone="success">{T.buyer}</Badge>}
        <span className="text-xs text-[var(--text-faint)]">{formatDate(comment.createdAt)}</span>
      </header>
      {comment.rating !== null && (
        <p className="flex items-center gap-1.5 text-xs">
          <StarRating value={comment.rating} />
          {formatNumber(comment.rating)}
        </p>
      )}
      {comment.replyToName && (
        <p className="text-xs text-[var(--text-muted)]">
          {T.replyTo} {comment.replyToName}
        </p>
      )}
      {comment.spoiler ? (
        <SpoilerBody body={comment.body} />
      ) : (
        <p className="whitespace-pre-line">{comment.body}</p>
      )}
      {comment.pending && <p className="text-xs text-[var(--warning)]">{T.pendingNote}</p>}
      {((onReply && !comment.pending) || (comment.isMine && onDelete)) && (
        <footer className="flex gap-2">
          {onReply && !comment.pending && (
            <Button variant="ghost" size="sm" onClick={onReply}>
              {T.reply}
            </Button>
          )}
          {comment.isMine && onDelete && (
            <Button variant="ghost" size="sm" onClick={onDelete}>
              <TrashIcon className="size-4" />
              {T.delete}
            </Button>
          )}
        </footer>
      )}
    </article>
  );
}

export interface ComposerProps {
  authorName: string;
  placeholder: string;
  submitLabel: string;
  pending: boolean;
  autoFocus?: boolean;
  ratable: boolean;
  onSubmit: (body: string, spoiler: boolean, rating: number, reset: () => void) => void;
  onCancel?: () => void;
}

export function CommentComposer({
  authorName,
  placeholder,
  submitLabel,
  pending,
  autoFocus,
  ratable,
  onSubmit,
  onCancel,
}: ComposerProps) {
  const [text, setText] = useState("");
  const [spoiler, setSpoiler] = useState(false);
  const [rating, setRating] = useState(0);
  const ok = canSend(text);
  const reset = () => {
    setText("");
    setSpoiler(false);
    setRating(0);
  };
  return (
    <div className="flex gap-3">
      <CommentAvatar name={authorName} isAdmin={false} />
      <form
        noValidate
        className="flex flex-1 flex-col gap-2"
        onSubmit={(event) => {
          event.preventDefault();
          if (ok && !pending) onSubmit(text.trim(), spoiler, rating, reset);
        }}
      >
        {ratable && <StarPicker value={rating} onChange={setRating} />}
        <textarea
          rows={3}
          maxLength={MAX_BODY}
          value={text}
          placeholder={placeholder}
          autoFocus={autoFocus}
          onChange={(e) => setText(e.target.value)}
          className="glass-inset w-full resize-y rounded-[var(--radius-control)] p-3 text-sm outline-none focus:border-[var(--primary)]"
        />
        <div className="flex flex-wrap items-center gap-2">
          <label
            className={cx(
              "inline-flex items-center gap-1.5 rounded-[var(--radius-chip)] border px-2 py-1 text-xs",
              spoiler
                ? "border-[var(--warning)] bg-[color-mix(in_oklch,var(--warning)_14%,transparent)] text-[var(--warning)]"
                : "text-[var(--text-muted)]",
            )}
          >
            <input
              type="checkbox"
              checked={spoiler}
              onChange={(e) => setSpoiler(e.target.checked)}
              className="sr-only"
            />
            {T.spoilerToggle}
          </label>
          <span className="text-xs text-[var(--text-faint)]" data-counter="">
            {formatNumber(text.length)} / {formatNumber(MAX_BODY)}
          </span>
          <span className="flex-1" />
          {onCancel && (
            <Button variant="ghost" size="sm" onClick={onCancel}>
              {T.cancel}
            </Button>
          )}
          <Button type="submit" size="sm" loading={pending} disabled={!ok}>
            {submitLabel}
          </Button>
        </div>
      </form>
    </div>
  );
}

export function RatingSummaryView({ rating }: { rating: RatingSummary }) {
  if (rating.count === 0) return null;
  return (
    <div
      className="glass-inset flex flex-wrap items-center gap-6 rounded-[var(--radius-2xl)] p-4"
      data-rating-summary=""
    >
      <div className="flex flex-col items-center gap-1">
        <span className="text-3xl font-extrabold">{formatNumber(rating.average)}</span>
        <StarRating value={rating.average} />
        <span className="text-xs text-[var(--text-muted)]">
          {T.ratingsOf(formatNumber(rating.count))}
          {rating.verifiedCount > 0 && T.verified(formatNumber(rating.verifiedCount))}
        </span>
      </div>
      <ul className="flex min-w-48 flex-1 flex-col gap-1 text-xs">
        {ratingBars(rating.distribution).map((bar) => (
          <li key={bar.stars} className="flex items-center gap-2">
            <span className="w-3">{formatNumber(bar.stars)}</span>
            <StarIcon className="size-3 text-[var(--warning)]" fill="currentColor" stroke="none" />
            <span className="h-1.5 flex-1 overflow-hidden rounded-full bg-white/10">
              <span
                className="block h-full rounded-full bg-[var(--warning)]"
                style={{ width: `${bar.percent}%` }}
              />
            </span>
            <span className="w-8 text-end text-[var(--text-muted)]">{formatNumber(bar.count)}</span>
          </li>
        ))}
      </ul>
    </div>
  );
}

export function CommentsSection({
  total,
  rating,
  children,
}: {
  total: number;
  rating: RatingSummary;
  children: ReactNode;
}) {
  return (
    <div className="flex flex-col gap-4">
      <div className="flex items-baseline gap-3">
        <h2 className="text-lg font-bold">{T.heading}</h2>
        <span className="text-sm text-[var(--text-muted)]">
          {total > 0 ? T.count(formatNumber(total)) : T.startIt}
        </span>
      </div>
      <RatingSummaryView rating={rating} />
      {children}
    </div>
  );
}
