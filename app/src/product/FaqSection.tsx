import { MarkdownView } from "@mavlet/ui";
import type { Faq } from "@mavlet/ui/contract";
import { Accordion, Section } from "./ProductSections";
import { productTexts as T } from "./texts";

const Divider = ({ label }: { label: string }) => (
  <p className="flex items-center gap-3 text-xs text-[var(--text-faint)] before:h-px before:flex-1 before:bg-white/10 after:h-px after:flex-1 after:bg-white/10">
    {label}
  </p>
);

/**
 * The product's questions, those of its platform first; one answer open at a time, so both groups
 * are one list, each headed by its divider when there are two.
 */
export function FaqSection({ faqs }: { faqs: readonly Faq[] | undefined }) {
  if (!faqs || faqs.length === 0) return null;
  const platform = faqs.filter((f) => f.scope === "platform");
  const game = faqs.filter((f) => f.scope === "game");
  const both = platform.length > 0 && game.length > 0;
  // Where each group begins, when there are two: its divider goes above its first question.
  const heads = new Map(both ? [[0, T.faqPlatform] as const, [platform.length, T.faqGame] as const] : []);
  const items = [...platform, ...game].map((f, i) => {
    const head = heads.get(i);
    return {
      key: f.id,
      summary: f.question,
      body: <MarkdownView source={f.answerMd} zoomable />,
      before: head && <Divider label={head} />,
    };
  });
  return (
    <Section id="faq" title={T.faqTitle}>
      <Accordion items={items} />
    </Section>
  );
}
