import { useState } from "react";
import { Link } from "react-router";
import type { TicketSummary } from "@mavlet/ui/contract";
import {
  Button,
  EmptyState,
  HeadsetIcon,
  PlusIcon,
  Hint,
  WarningIcon,
  cx,
  formatDateTime,
  formatNumber,
  packTitle,
} from "@mavlet/ui";
import { usePageHeader } from "../frame/pageHeader";
import { pageCount } from "./tickets";
import { useTickets } from "./queries";
import { supportPaths } from "./paths";
import { Placeholders, StatusBadge, TopicIcon } from "./ticketParts";
import { supportTexts as T } from "./texts";

type Tab = "open" | "closed";

const TABS: Array<{ status: Tab; label: string }> = [
  { status: "open", label: T.tabOpen },
  { status: "closed", label: T.tabClosed },
];

function TicketRow({ ticket }: { ticket: TicketSummary }) {
  const product =
    ticket.productId && ticket.productTitle
      ? packTitle({ title: ticket.productTitle, titleEn: ticket.productTitleEn ?? "" })
      : null;
  const when = formatDateTime(ticket.lastMessageAt);
  return (
    <li>
      <Link
        to={supportPaths.ticket(ticket.id)}
        className="glass flex items-start gap-4 rounded-[var(--radius-2xl)] p-4 transition-colors hover:border-[var(--primary)]"
        data-ticket={ticket.id}
      >
        <span className="glass-inset relative grid size-11 shrink-0 place-items-center rounded-[var(--radius-control)] text-[var(--primary)]">
          <TopicIcon topicId={ticket.topicId} className="size-5" />
          {ticket.unread && (
            <span
              role="img"
              aria-label={T.unreadAnswer}
              className="absolute -end-1 -top-1 size-3 rounded-full border-2 border-[var(--surface-1)] bg-[var(--coral)]"
              data-unread=""
            />
          )}
        </span>
        <span className="flex min-w-0 flex-1 flex-col gap-1.5">
          <span className="flex items-baseline gap-2">
            <bdi className="truncate font-bold">{ticket.subject}</bdi>
            <span className="shrink-0 text-xs text-[var(--text-faint)]">#{formatNumber(ticket.number)}</span>
          </span>
          {ticket.lastMessagePreview && (
            <span className="truncate text-sm text-[var(--text-muted)]">{ticket.lastMessagePreview}</span>
          )}
          <span className="flex flex-wrap items-center gap-2 text-xs text-[var(--text-muted)]">
            <StatusBadge status={ticket.status} />
            <span>{ticket.topicLabel}</span>
            {product && <bdi className="text-[var(--text-faint)]">{product}</bdi>}
          </span>
        </span>
        <Hint label={when}>
          <span className="shrink-0 text-xs text-[var(--text-faint)]">{when}</span>
        </Hint>
      </Link>
    </li>
  );
}

export function SupportScreen() {
  usePageHeader("/", T.support);
  const [tab, setTab] = useState<Tab>("open");
  const [page, setPage] = useState(1);
  const tickets = useTickets(tab, page);
  const data = tickets.data;
  const stale = tickets.isPlaceholderData;
  const pages = data ? pageCount(data.total, data.pageSize) : 1;

  let body;
  if (!data && tickets.isPending) {
    body = <Placeholders count={3} className="h-24" />;
  } else if (!data) {
    body = <EmptyState icon={<WarningIcon />} title={T.listFailed} description={T.listFailedHint} />;
  } else if (data.items.length === 0) {
    body =
      tab === "open" ? (
        <EmptyState
          icon={<HeadsetIcon />}
          title={T.noOpen}
          description={T.noOpenHint}
          action={
            <Button asChild>
              <Link to={supportPaths.newTicket()}>{T.createFirst}</Link>
            </Button>
          }
        />
      ) : (
        <EmptyState icon={<HeadsetIcon />} title={T.noClosed} description={T.noClosedHint} />
      );
  } else {
    body = (
      <ul className={cx("flex flex-col gap-3 transition-opacity", stale && "opacity-70")}>
        {data.items.map((ticket) => (
          <TicketRow key={ticket.id} ticket={ticket} />
        ))}
      </ul>
    );
  }

  return (
    <section className="flex flex-col gap-6 px-[var(--page-gutter)] py-8" data-screen="SupportScreen">
      <header className="glass flex flex-wrap items-center gap-4 rounded-[var(--radius-3xl)] p-6">
        <div className="flex min-w-0 flex-1 flex-col gap-2">
          <h1 className="text-2xl font-extrabold">{T.support}</h1>
          <p className="text-sm text-[var(--text-muted)]">{T.supportSubtitle}</p>
        </div>
        <Button asChild>
          <Link to={supportPaths.newTicket()}>
            <PlusIcon className="size-4" />
            {T.newTicketButton}
          </Link>
        </Button>
      </header>

      <div className="flex items-center gap-3">
        <div role="tablist" className="glass-inset flex gap-1 rounded-full p-1">
          {TABS.map((t) => (
            <button
              key={t.status}
              type="button"
              role="tab"
              aria-selected={tab === t.status}
              onClick={() => {
                setTab(t.status);
                setPage(1);
              }}
              className={cx(
                "rounded-full px-4 py-1.5 text-sm transition-colors",
                tab === t.status
                  ? "bg-[var(--primary)] text-[var(--primary-foreground)]"
                  : "text-[var(--text-muted)] hover:text-[var(--text)]",
              )}
            >
              {t.label}
            </button>
          ))}
        </div>
        {stale && (
          <span className="size-2 animate-pulse rounded-full bg-[var(--accent)]" data-stale="" aria-hidden />
        )}
      </div>

      {body}

      {data && pages > 1 && (
        <nav className="flex items-center justify-center gap-3" data-paging="">
          <Button
            variant="secondary"
            size="sm"
            disabled={page <= 1 || stale}
            onClick={() => setPage((p) => Math.max(1, p - 1))}
          >
            {T.previous}
          </Button>
          <span className="text-sm text-[var(--text-muted)]">
            {T.pageOf(formatNumber(page), formatNumber(pages))}
          </span>
          <Button
            variant="secondary"
            size="sm"
            disabled={page >= pages || stale}
            onClick={() => setPage((p) => p + 1)}
          >
            {T.next}
          </Button>
        </nav>
      )}
    </section>
  );
}
