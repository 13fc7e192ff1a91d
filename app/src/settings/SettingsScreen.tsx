import { Badge } from "@mavlet/ui";
import { useAuthStore } from "../session/authStore";
import { PasswordSection, ProfileSection, VerificationSection } from "./AccountSections";
import { EffectsSection } from "./EffectsSection";
import { settingsTexts as T } from "./texts";
import { UpdateSection } from "./UpdateSection";

export function SettingsScreen() {
  const user = useAuthStore((s) => s.user);
  return (
    <section className="flex flex-col gap-6 px-[var(--page-gutter)] py-8" data-screen="SettingsScreen">
      <header className="glass flex flex-col items-start gap-3 rounded-[var(--radius-3xl)] p-6">
        <Badge tone="primary">{T.accountChip}</Badge>
        <h1 className="text-2xl font-extrabold">{T.settings}</h1>
        <p className="text-sm text-[var(--text-muted)]">{T.settingsSubtitle}</p>
      </header>
      {user && !user.emailVerified && <VerificationSection email={user.email} />}
      {user && <ProfileSection user={user} />}
      <PasswordSection />
      <EffectsSection />
      <UpdateSection />
    </section>
  );
}
