import { HelpIcon, MarkdownView, platformKey } from "@mavlet/ui";
import { useInstallGuides } from "../library/queries";
import { useProduct, useProductFaqs } from "../product/queries";
import { supportTexts as T } from "./texts";

const PRODUCT_FAQS = 5;

export interface FaqHint {
  question: string;
  answerMd: string;
}

/**
 * The answers a user may be looking for before writing: the product's first FAQs, then those of the
 * install guide of the product's platform. The service keeps both lists apart and often asks the
 * same question in each; it is listed once, where it comes first.
 */
export function useFaqHints(productId: string): FaqHint[] {
  const faqs = useProductFaqs(productId || undefined);
  const product = useProduct(productId || undefined);
  const guides = useInstallGuides();
  const category = product.data?.category;
  const guide =
    category === undefined ? undefined : guides.data?.find((g) => g.platform === platformKey(category));
  const hints = [...(faqs.data?.items ?? []).slice(0, PRODUCT_FAQS), ...(guide?.faqs ?? [])];
  const asked = new Set<string>();
  return hints.filter((hint) => {
    const question = hint.question.trim();
    if (asked.has(question)) return false;
    asked.add(question);
    return true;
  });
}

export function FaqHints({ productId }: { productId: string }) {
  const hints = useFaqHints(productId);
  if (hints.length === 0) return null;
  return (
    <div className="glass-inset flex flex-col gap-2 rounded-[var(--radius-2xl)] p-4" data-faq-hints="">
      <h3 className="flex items-center gap-2 text-sm font-bold">
        <HelpIcon className="size-4 text-[var(--accent)]" />
        {T.faqHints}
      </h3>
      {hints.map((hint, i) => (
        <details key={i} className="details-reveal rounded-[var(--radius-control)] bg-white/5 px-3 py-2">
          <summary className="cursor-pointer select-none text-sm">{hint.question}</summary>
          <MarkdownView source={hint.answerMd} className="mt-2 text-sm text-[var(--text-muted)]" />
        </details>
      ))}
    </div>
  );
}
