import { ChevronDownIcon, MarkdownView } from "@mavlet/ui";
import type { InstallGuide } from "@mavlet/ui/contract";
import { installTexts as T } from "./texts";

function Section({ title, body }: { title: string; body: string }) {
  return (
    <details className="details-reveal group glass-inset rounded-[var(--radius-control)]">
      <summary className="flex list-none items-center justify-between gap-2 px-3 py-2 text-sm font-semibold">
        {title}
        <ChevronDownIcon className="size-4 transition-transform group-open:rotate-180" />
      </summary>
      <div className="px-3 pb-3">
        <MarkdownView source={body} />
      </div>
    </details>
  );
}

/** How to install (and remove) a pack by hand on the product's platform; both parts start closed. */
export function InstallGuideView({ guide }: { guide: InstallGuide }) {
  return (
    <div className="flex flex-col gap-2" data-install-guide={guide.platform}>
      <Section title={T.installGuide(guide.label)} body={guide.installBody} />
      {guide.uninstallBody.trim() !== "" && (
        <Section title={T.uninstallGuide(guide.label)} body={guide.uninstallBody} />
      )}
    </div>
  );
}
