import { useEffect, useState } from "react";
import { useNavigate, useSearchParams } from "react-router";
import type { SupportTopic } from "@mavlet/ui/contract";
import { CheckIcon, EmptyState, HeadsetIcon, TextInput, cx, toast } from "@mavlet/ui";
import { failureMessage } from "../core/errors";
import { BackLink } from "../frame/BackLink";
import { usePageHeader } from "../frame/pageHeader";
import { supportApi } from "./api";
import { FaqHints } from "./FaqHints";
import { diagnosticsEntries, ticketReady } from "./tickets";
import { supportPaths } from "./paths";
import { ProductPicker } from "./ProductPicker";
import { useCreateTicket, useSupportTopics } from "./queries";
import { TicketComposer } from "./TicketComposer";
import { Placeholders, TopicIcon } from "./ticketParts";
import { supportTexts as T } from "./texts";

const MAX_SUBJECT = 150;

function TopicCard({
  topic,
  chosen,
  onChoose,
}: {
  topic: SupportTopic;
  chosen: boolean;
  onChoose: () => void;
}) {
  return (
    <button
      type="button"
      aria-pressed={chosen}
      onClick={onChoose}
      className={cx(
        "glass flex items-start gap-3 rounded-[var(--radius-2xl)] p-4 text-start transition-colors",
        chosen ? "border-[var(--primary)] bg-[var(--primary)]/10" : "hover:border-[var(--primary)]/60",
      )}
      data-topic={topic.id}
    >
      <span className="glass-inset grid size-10 shrink-0 place-items-center rounded-[var(--radius-control)] text-[var(--primary)]">
        <TopicIcon topicId={topic.id} className="size-5" />
      </span>
      <span className="flex min-w-0 flex-col gap-1">
        <span className="flex items-center gap-2 text-sm font-bold">
          {topic.label}
          {chosen && <CheckIcon className="size-4 text-[var(--success)]" />}
        </span>
        {topic.description && <span className="text-xs text-[var(--text-muted)]">{topic.description}</span>}
      </span>
    </button>
  );
}

/** The launcher's own description, sent with the ticket; a core that cannot give it sends nothing. */
function useDiagnostics(): Record<string, unknown> {
  const [diagnostics, setDiagnostics] = useState<Record<string, unknown>>({});
  useEffect(() => {
    let current = true;
    supportApi.getSupportDiagnostics().then(
      (d) => current && setDiagnostics(d),
      () => current && setDiagnostics({}),
    );
    return () => {
      current = false;
    };
  }, []);
  return diagnostics;
}

export function NewTicketScreen() {
  usePageHeader(supportPaths.list(), T.newTicket);
  const [params] = useSearchParams();
  const navigate = useNavigate();
  const [topicId, setTopicId] = useState(() => params.get("topic") ?? "");
  const [productId, setProductId] = useState(() => params.get("productId") ?? "");
  const [subject, setSubject] = useState("");
  const diagnostics = useDiagnostics();
  const topics = useSupportTopics();
  const create = useCreateTicket();

  // A retired topic can no longer take tickets, so it is not offered.
  const offered = (topics.data?.items ?? []).filter((t) => t.active);
  const topic = offered.find((t) => t.id === topicId);
  const needsProduct = topic?.requiresProduct ?? false;
  const shownDiagnostics = diagnosticsEntries(diagnostics);

  const choose = (next: SupportTopic) => {
    setTopicId(next.id);
    if (!next.requiresProduct) setProductId("");
  };

  const submit = async (body: string, attachmentIds: string[], reset: () => void) => {
    if (!ticketReady(topic, productId, subject)) {
      toast.error(T.notReady);
      return;
    }
    try {
      const ticket = await create.mutateAsync({
        topicId: topic!.id,
        productId: productId || null,
        orderId: null,
        subject: subject.trim(),
        body,
        attachmentIds,
        diagnostics,
      });
      reset();
      toast.success(T.created);
      void navigate(supportPaths.ticket(ticket.id), { replace: true });
    } catch (error) {
      toast.error(failureMessage(error, T.createFailed));
    }
  };

  let topicCards;
  if (!topics.data && topics.isPending) {
    topicCards = <Placeholders count={4} className="h-20" grid />;
  } else if (offered.length === 0) {
    topicCards = <EmptyState icon={<HeadsetIcon />} title={T.noTopics} description={T.noTopicsHint} />;
  } else {
    topicCards = (
      <div className="grid gap-3 sm:grid-cols-2" role="group" aria-label={T.stepTopic}>
        {offered.map((t) => (
          <TopicCard key={t.id} topic={t} chosen={t.id === topicId} onChoose={() => choose(t)} />
        ))}
      </div>
    );
  }

  return (
    <section className="flex flex-col gap-6 px-[var(--page-gutter)] py-8" data-screen="NewTicketScreen">
      <BackLink to={supportPaths.list()} label={T.backToTickets} />
      <header className="flex flex-col gap-2">
        <h1 className="text-2xl font-extrabold">{T.newTicket}</h1>
        <p className="text-sm text-[var(--text-muted)]">{T.newTicketSubtitle}</p>
      </header>

      <section className="flex flex-col gap-3">
        <h2 className="text-lg font-bold">{T.stepTopic}</h2>
        {topicCards}
      </section>

      {needsProduct && (
        <section className="flex flex-col gap-3">
          <h2 className="text-lg font-bold">{T.stepProduct}</h2>
          <ProductPicker productId={productId} onChange={setProductId} />
          {productId && <FaqHints productId={productId} />}
        </section>
      )}

      {topic && (
        <section className="flex flex-col gap-3">
          <h2 className="text-lg font-bold">{T.stepDescribe(needsProduct ? "۳" : "۲")}</h2>
          <TextInput
            value={subject}
            onChange={(event) => setSubject(event.target.value)}
            maxLength={MAX_SUBJECT}
            placeholder={T.subjectPlaceholder}
            aria-label={T.subjectPlaceholder}
            name="subject"
          />
          <TicketComposer
            placeholder={T.describePlaceholder}
            submitLabel={T.createSubmit}
            onSubmit={submit}
          />
          {shownDiagnostics.length > 0 && (
            <p className="text-xs text-[var(--text-faint)]" data-diagnostics-note="">
              {T.diagnosticsNote} {shownDiagnostics.map((d) => `${d.label}: ${d.value}`).join(" · ")}
            </p>
          )}
        </section>
      )}
    </section>
  );
}
