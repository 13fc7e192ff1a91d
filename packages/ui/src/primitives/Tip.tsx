import type { ReactElement, ReactNode } from "react";
import * as Tooltip from "@radix-ui/react-tooltip";

/**
 * A tooltip on one element (which must take a ref, as a button or a span does). A disabled button
 * gets no pointer events, so wrap it in a span to keep its tooltip.
 */
export function Tip({ content, children }: { content: ReactNode; children: ReactElement }) {
  return (
    <Tooltip.Root>
      <Tooltip.Trigger asChild>{children}</Tooltip.Trigger>
      <Tooltip.Portal>
        <Tooltip.Content
          className="glass z-[100] max-w-xs rounded-[var(--radius-chip)] px-2 py-1 text-xs"
          sideOffset={6}
        >
          {content}
        </Tooltip.Content>
      </Tooltip.Portal>
    </Tooltip.Root>
  );
}
