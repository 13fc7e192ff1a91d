import { useEffect, useRef } from "react";
import { Link, useParams } from "react-router";
import type { TicketDetail, TicketMessage } from "@mavlet/ui/contract";
import {
  Button,
  CheckIcon,
  EmptyState,
  HeadsetIcon,
  MarkdownView,
  RefreshIcon,
  WarningIcon,
  cx,
  formatDate,
  formatNumber,
  packTitle,
  toast,
  useRoutes,
} from "@mavlet/ui";
import { failureMessage } from "../core/errors";
import { BackLink } from "../frame/BackLink";
import { usePageHeader } from "../frame/pageHeader";
import { useAuthStore } from "../session/authStore";
import { authorLabel, diagnosticsEntries, groupByDay, messageTime } from "./tickets";
import { supportPaths } from "./paths";
import { useMarkTicketRead, useReplyTicket, useTicket, useTicketStatus } from "./queries";
import { TicketAttachments } from "./TicketAttachments";
import { TicketComposer } from "./TicketComposer";
import { Placeholders, StatusBadge, TopicIcon } from "./ticketParts";
import { supportTexts as T } from "./texts";

function Message({ message, userName }: { message: TicketMessage; userName: string | undefined }) {
  if (message.authorRole === "system") {
    return (
      <p className="self-center text-center text-xs text-[var(--text-faint)]" data-message="system">
        {message.body}
      </p>
    );
  }
  const admin = message.authorRole === "admin";
  const author = authorLabel(message.authorRole, userName);
  return (
    <div className={cx("flex max-w-[85%] gap-3", admin ? "self-end flex-row-reverse" : "self-start")}>
      <span
        className={cx(
          "grid size-9 shrink-0 place-items-center rounded-full text-sm font-bold",
          admin
            ? "bg-[var(--accent)]/20 text-[var(--accent)]"
            : "bg-gradient-to-br from-[var(--grad-from)] to-[var(--grad-to)]",
        )}
        aria-hidden="true"
      >
        {admin ? <HeadsetIcon className="size-4" /> : Array.from(author)[0]}
      </span>
      <div
        className={cx(
          "flex min-w-0 flex-col gap-2 rounded-[var(--radius-2xl)] p-3",
          admin ? "glass" : "bg-[var(--primary)]/15",
        )}
        data-message={message.authorRole}
      >
        <span className="text-xs font-semibold text-[var(--text-muted)]">{author}</span>
        {message.body &&
          (admin ? (
            <MarkdownView source={message.body} className="text-sm leading-7" />
          ) : (
            <p className="whitespace-pre-wrap break-words text-sm leading-7">{message.body}</p>
          ))}
        <TicketAttachments attachments={message.attachments} />
        {/* The faint tertiary text vanishes into the violet tint of the user's own bubble. */}
        <time
          dateTime={message.createdAt}
          className={cx(
            "self-end text-[0.7rem]",
            admin ? "text-[var(--text-faint)]" : "text-[var(--text-muted)]",
          )}
        >
          {messageTime(message.createdAt)}
        </time>
      </div>
    </div>
  );
}

function Conversation({ ticket }: { ticket: TicketDetail }) {
  const userName = useAuthStore((s) => s.user?.displayName);
  const end = useRef<HTMLDivElement>(null);
  const count = ticket.messages.length;
  useEffect(() => {
    end.current?.scrollIntoView?.({ behavior: "smooth", block: "end" });
  }, [count]);
  return (
    <div className="flex flex-col gap-6" data-conversation="">
      {groupByDay(ticket.messages).map((group, i) => (
        <section key={`${group.day}-${i}`} className="flex flex-col gap-4" data-day={group.day}>
          <h2 className="self-center rounded-full bg-white/5 px-3 py-1 text-xs text-[var(--text-muted)]">
            {formatDate(group.first)}
          </h2>
          {group.messages.map((message) => (
            <Message key={message.id} message={message} userName={userName} />
          ))}
        </section>
      ))}
      <div ref={end} />
    </div>
  );
}

function TicketHeader({ ticket }: { ticket: TicketDetail }) {
  const routes = useRoutes();
  const diagnostics = diagnosticsEntries(ticket.diagnostics);
  return (
    <header className="glass flex flex-col gap-3 rounded-[var(--radius-3xl)] p-6">
      <div className="flex items-start gap-3">
        <span className="glass-inset grid size-11 shrink-0 place-items-center rounded-[var(--radius-control)] text-[var(--primary)]">
          <TopicIcon topicId={ticket.topicId} className="size-5" />
        </span>
        <div className="flex min-w-0 flex-1 flex-col gap-2">
          <h1 className="text-xl font-extrabold">
            <bdi>{ticket.subject}</bdi>
          </h1>
          <div className="flex flex-wrap items-center gap-2 text-xs text-[var(--text-muted)]">
            <span>#{formatNumber(ticket.number)}</span>
            <StatusBadge status={ticket.status} />
            <span>{ticket.topicLabel}</span>
            {ticket.productId && (
              <Link
                to={routes.product({ id: ticket.productId })}
                className="text-[var(--primary)] hover:underline"
              >
                <bdi>
                  {ticket.productTitle
                    ? packTitle({ title: ticket.productTitle, titleEn: ticket.productTitleEn ?? "" })
                    : ticket.productId}
                </bdi>
              </Link>
            )}
          </div>
        </div>
      </div>
      {diagnostics.length > 0 && (
        <details className="details-reveal text-xs text-[var(--text-muted)]">
          <summary className="cursor-pointer select-none">{T.diagnosticsSent}</summary>
          <dl className="mt-2 grid grid-cols-[auto_1fr] gap-x-4 gap-y-1">
            {diagnostics.map((d) => (
              <div key={d.key} className="contents">
                <dt>{d.label}</dt>
                <dd dir="ltr" className="text-start font-mono">
                  {d.value}
                </dd>
              </div>
            ))}
          </dl>
        </details>
      )}
    </header>
  );
}

function TicketActions({ ticket }: { ticket: TicketDetail }) {
  const status = useTicketStatus(ticket.id);
  const change = (to: "solved" | "open") =>
    status.mutate(to, {
      onSuccess: () => toast.success(to === "solved" ? T.solvedToast : T.reopenedToast),
      onError: (error) => toast.error(failureMessage(error, T.statusFailed)),
    });
  if (ticket.status === "solved") {
    return (
      <Button variant="secondary" size="sm" loading={status.isPending} onClick={() => change("open")}>
        <RefreshIcon className="size-4" />
        {T.reopen}
      </Button>
    );
  }
  if (ticket.status === "closed") return null;
  return (
    <Button variant="success" size="sm" loading={status.isPending} onClick={() => change("solved")}>
      <CheckIcon className="size-4" />
      {T.solve}
    </Button>
  );
}

function Reply({ ticket }: { ticket: TicketDetail }) {
  const reply = useReplyTicket(ticket.id);
  if (!ticket.canReply) {
    return (
      <div className="glass-inset flex flex-wrap items-center gap-4 rounded-[var(--radius-2xl)] p-4 text-sm">
        <p className="flex-1 text-[var(--text-muted)]">{T.closedNote}</p>
        <Button asChild size="sm">
          <Link to={supportPaths.newTicket()}>{T.createFirst}</Link>
        </Button>
      </div>
    );
  }
  return (
    <TicketComposer
      ticketId={ticket.id}
      placeholder={T.replyPlaceholder}
      onSubmit={async (body, attachmentIds, reset) => {
        try {
          await reply.mutateAsync({ body, attachmentIds });
          reset();
        } catch (error) {
          toast.error(failureMessage(error, T.replyFailed));
        }
      }}
    />
  );
}

export function TicketScreen() {
  usePageHeader(supportPaths.list(), T.conversation);
  const { ticketId } = useParams();
  const query = useTicket(ticketId);
  const ticket = query.data;
  const { mutate: markRead } = useMarkTicketRead();
  const marked = useRef(new Set<string>());

  useEffect(() => {
    // Once per ticket: the polling may still say unread until the service has caught up.
    if (!ticket?.unread || marked.current.has(ticket.id)) return;
    marked.current.add(ticket.id);
    markRead(ticket.id);
  }, [ticket?.id, ticket?.unread, markRead]);

  let body;
  if (!ticket && query.isPending) {
    body = <Placeholders count={3} className="h-24" />;
  } else if (!ticket) {
    body = (
      <EmptyState
        icon={<WarningIcon />}
        title={T.notFound}
        description={T.notFoundHint}
        action={
          <Button asChild variant="secondary">
            <Link to={supportPaths.list()}>{T.backToSupport}</Link>
          </Button>
        }
      />
    );
  } else {
    body = (
      <>
        <TicketHeader ticket={ticket} />
        <Conversation ticket={ticket} />
        <div className="flex justify-end">
          <TicketActions ticket={ticket} />
        </div>
        <Reply ticket={ticket} />
      </>
    );
  }

  return (
    <section className="flex flex-col gap-6 px-[var(--page-gutter)] py-8" data-screen="TicketScreen">
      <BackLink to={supportPaths.list()} label={T.backToTickets} />
      {body}
    </section>
  );
}
