import { Fragment, useEffect, useLayoutEffect, useRef, useState } from "react";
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
      <div className="relative h-full overflow-hidden">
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
              <Fragment key={location.pathname}>
                <Outlet />
              </Fragment>
            </main>
          </div>
        </div>
        <PollInvitePopup />
        <AnnouncementPopup />
      </div>
    </PlatformProvider>
  );
}
