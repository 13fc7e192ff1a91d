import { useEffect, useRef } from "react";
import { PlatformProvider, useTimeoutReached } from "@mavlet/ui";
import { useAuthStore } from "../session/authStore";
import { LoginScreen } from "../session/LoginScreen";
import { UpdateChecker } from "../update/UpdateChecker";
import { BootScreen } from "./BootScreen";
import { bootPlatform } from "./platform";
import { appRouter } from "./router";

/** How long the boot screen may wait for the session check before the sign-in screen shows. */
const BOOT_CAP_MS = 6000;

export function AppGate() {
  const user = useAuthStore((s) => s.user);
  const initialized = useAuthStore((s) => s.initialized);
  const capped = useTimeoutReached(BOOT_CAP_MS);
  const signedIn = user !== null;
  const wasSignedIn = useRef(false);

  // The router starts from the window's address: after a sign-out the next account starts at home,
  // not on the screen the last one left. A start without a session keeps its address (a reload).
  useEffect(() => {
    if (wasSignedIn.current && !signedIn) window.history.replaceState(null, "", "/");
    wasSignedIn.current = signedIn;
  }, [signedIn]);

  if (!initialized && !capped) return <BootScreen />;
  return (
    <PlatformProvider value={bootPlatform}>
      {user ? appRouter : <LoginScreen />}
      <UpdateChecker />
    </PlatformProvider>
  );
}
