import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { Outlet, useLocation } from "react-router";
import { m } from "motion/react";
import { PlatformProvider, watchMarquees } from "@mavlet/ui";
import { AnnouncementPopup } from "../announcements/AnnouncementPopup";
import { PollInvitePopup } from "../poll/PollInvitePopup";
import { BackgroundCanvas } from "../effects/BackgroundCanvas";
import { useDesktopPlatform } from "./platform";
import {
  rememberScroll,
  rememberedScroll,
  restoreScroll,
  SCROLLED_PX,
  takePendingScroll,
} from "./scrollMemory";
import { ScreenBoundary } from "./ScreenFault";
import { Sidebar } from "./Sidebar";
import { TopBar } from "./TopBar";

export function AppLayout() {
  const scrollRef = useRef<HTMLElement>(null);
  const platform = useDesktopPlatform(scrollRef);
  const location = useLocation();
  const key = location.pathname + location.search;
  const [scrolled, setScrolled] = useState(false);

  useEffect(() => watchMarquees(document).stop, []);

  useLayoutEffect(() => {
    const el = scrollRef.current;
    if (!el) return;
    const pending = takePendingScroll();
    if (pending !== null) rememberScroll(key, pending);
    const target = rememberedScroll(key);
    setScrolled(target > SCROLLED_PX);
    return restoreScroll(el, target);
  }, [key]);

  return (
    <PlatformProvider value={platform}>
      {/* Clipped, not hidden: a box with hidden overflow is still a scroller that focusing or
          scrolling a control into view moves, and moved it took the whole frame out of the window
          for good. Nothing can scroll a clipped box. */}
      <div className="relative h-full overflow-clip">
        <div className="app-backdrop">
          <BackgroundCanvas />
        </div>
        <div className="relative flex h-full">
          <Sidebar />
          <div className="flex min-w-0 flex-1 flex-col">
            <TopBar scrolled={scrolled} />
            <m.span
              key={location.pathname}
              aria-hidden="true"
              className="block h-px origin-center bg-gradient-to-l from-[var(--grad-from)] to-[var(--grad-to)]"
              initial={{ scaleX: 0, opacity: 0.9 }}
              animate={{ scaleX: 1, opacity: 0 }}
              transition={{ duration: 0.7, ease: [0.22, 1, 0.36, 1] }}
            />
            <main
              ref={scrollRef}
              data-main-scroll=""
              className="min-h-0 flex-1 overflow-y-auto"
              onScroll={(event) => {
                const top = event.currentTarget.scrollTop;
                rememberScroll(key, top);
                setScrolled(top > SCROLLED_PX);
              }}
            >
              {/* The screen's own box, remounted with every address. It is positioned, so what a
                  screen places absolutely without a positioned box of its own (the visually hidden
                  controls) belongs to the column and scrolls with it. And WebKit places a block
                  with auto side margins directly in a right-to-left scroller as if its scroll bar
                  were on the other side, which let the column scroll sideways by the bar's width;
                  inside this box such a block is placed right. */}
              <div key={location.pathname} className="relative">
                <ScreenBoundary>
                  <Outlet />
                </ScreenBoundary>
              </div>
            </main>
          </div>
        </div>
        <PollInvitePopup />
        <AnnouncementPopup />
      </div>
    </PlatformProvider>
  );
}
