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
  if (!initialized && !capped) return <BootScreen />;
  return (
    <PlatformProvider value={bootPlatform}>
      {user ? appRouter : <LoginScreen />}
      <UpdateChecker />
    </PlatformProvider>
  );
}
