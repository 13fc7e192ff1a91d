import { createContext, useContext, type ReactNode } from "react";
import type { Platform } from "./types";

const PlatformContext = createContext<Platform | null>(null);

export function PlatformProvider({ value, children }: { value: Platform; children: ReactNode }) {
  return <PlatformContext.Provider value={value}>{children}</PlatformContext.Provider>;
}

export function usePlatform(): Platform {
  const platform = useContext(PlatformContext);
  if (!platform) {
    throw new Error(
      "@mavlet/ui: no <PlatformProvider>. Render one above every shared component — see packages/ui/src/platform/types for what it must supply.",
    );
  }
  return platform;
}

export const useRoutes = () => usePlatform().routes;
export const useScrollContainer = () => usePlatform().scrollContainer;
