import { useMemo, type RefObject } from "react";
import { Link as RouterLink, useNavigate } from "react-router";
import { toast, type Platform, type PlatformLinkProps } from "@mavlet/ui";
import { addToCart } from "../cart/addToCart";
import { frameApi } from "./api";
import { routeBuilders } from "./routes";
import { frameTexts } from "./texts";

function openExternal(url: string) {
  frameApi.openExternal(url).catch(() => toast.error(frameTexts.openLinkFailed));
}

function BootLink(_props: PlatformLinkProps): never {
  throw new Error("@mavlet/ui: platform.Link is unavailable above the router (bootPlatform).");
}

/** The platform value above the router: during boot and on the sign-in screen. */
export const bootPlatform: Platform = {
  kind: "desktop",
  Link: BootLink,
  navigate: () => {
    throw new Error("@mavlet/ui: platform.navigate is unavailable above the router (bootPlatform).");
  },
  openExternal,
  addToCart,
  purchaseForms: null,
  routes: routeBuilders,
  scrollContainer: null,
  motion: "full",
};

/** The platform value inside the router, with its links and the frame's scroll container. */
export function useDesktopPlatform(scrollContainer: RefObject<HTMLElement | null>): Platform {
  const navigate = useNavigate();
  return useMemo(
    () => ({
      ...bootPlatform,
      Link: RouterLink as Platform["Link"],
      navigate: (to, options) => {
        void navigate(to, { replace: options?.replace ?? false });
      },
      scrollContainer,
    }),
    [navigate, scrollContainer],
  );
}
