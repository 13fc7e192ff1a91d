import type { ReactNode } from "react";
import { QueryClientProvider } from "@tanstack/react-query";
import * as Tooltip from "@radix-ui/react-tooltip";
import { LazyMotion, domAnimation } from "motion/react";
import { Toaster } from "@mavlet/ui";
import { queryClient } from "./queryClient";

/**
 * The animation features every `m` component of the interface uses, loaded once for the whole app;
 * `strict` makes a stray `motion` component fail at once instead of bundling them all again. The
 * layout and drag features (domMax) would add a sixth of the script; the glides of the rail's marks
 * and of the toasts are plain transform and size animations instead.
 */
export function AppProviders({ children }: { children: ReactNode }) {
  return (
    <LazyMotion features={domAnimation} strict>
      <QueryClientProvider client={queryClient}>
        <Tooltip.Provider delayDuration={200}>
          {children}
          <Toaster />
        </Tooltip.Provider>
      </QueryClientProvider>
    </LazyMotion>
  );
}
