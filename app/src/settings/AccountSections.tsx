import { useState, type FormEvent } from "react";
import {
  Button,
  ExternalLink,
  Field,
  LockIcon,
  ShieldCheckIcon,
  TextInput,
  UserIcon,
  toast,
} from "@mavlet/ui";
import { failureMessage } from "../core/errors";
import { useAuthStore, type User } from "../session/authStore";
import { passwordProblem } from "./password";
import { SettingsCard } from "./SettingsCard";
import { settingsTexts as T } from "./texts";

// The same setting as the sign-in screen's forgot-password page.
const ACCOUNT_SETTINGS_URL = `${__MAVLET_SITE_ORIGIN__}/account/settings`;

export function VerificationSection({ email }: { email: string }) {
  const resend = useAuthStore((s) => s.resendVerification);
  const [busy, setBusy] = useState(false);
  const [sent, setSent] = useState(false);
  const send = async () => {
    setBusy(true);
    try {
      if (await resend()) toast.success(T.verifySent);
      else toast.info(T.verifyAlready);
      setSent(true);
    } catch (error) {
      toast.error(failureMessage(error, T.verifyFailed));
    } finally {
      setBusy(false);
    }
  };
  return (
    <SettingsCard
      name="verify"
      icon={<ShieldCheckIcon />}
      title={T.verifyTitle}
      description={T.verifyDescription}
    >
      <p className="text-sm leading-7 text-[var(--text-muted)]">
        {T.verifyBefore}{" "}
        <bdi dir="ltr" className="font-semibold text-[var(--text)]">
          {email}
        </bdi>{" "}
        {T.verifyAfter}
      </p>
      <div className="flex flex-wrap items-center gap-3">
        <Button variant={sent ? "secondary" : "primary"} loading={busy} onClick={() => void send()}>
          {sent ? T.verifyResend : T.verifySend}
        </Button>
        <ExternalLink href={ACCOUNT_SETTINGS_URL} className="text-sm text-[var(--primary)] hover:underline">
          {T.manageOnSite}
        </ExternalLink>
      </div>
    </SettingsCard>
  );
}

export function ProfileSection({ user }: { user: User }) {
  const updateProfile = useAuthStore((s) => s.updateProfile);
  const [name, setName] = useState(user.displayName);
  const [busy, setBusy] = useState(false);
  const trimmed = name.trim();
  const changed = trimmed !== "" && trimmed !== user.displayName;

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy) return;
    if (trimmed === "") {
      toast.error(T.nameEmpty);
      return;
    }
    if (!changed) return;
    setBusy(true);
    try {
      await updateProfile(trimmed);
      toast.success(T.nameSaved);
    } catch (error) {
      toast.error(failureMessage(error, T.nameFailed));
    } finally {
      setBusy(false);
    }
  };

  return (
    <SettingsCard
      name="profile"
      icon={<UserIcon />}
      title={T.profileTitle}
      description={T.profileDescription}
    >
      <form className="grid gap-4 sm:grid-cols-2" onSubmit={submit} noValidate>
        <Field label={T.nameLabel}>
          <TextInput
            name="displayName"
            autoComplete="name"
            placeholder={T.namePlaceholder}
            value={name}
            onChange={(event) => setName(event.target.value)}
          />
        </Field>
        <div className="flex flex-col gap-1.5">
          <Field label={T.emailLabel}>
            <TextInput type="email" dir="ltr" value={user.email} disabled readOnly />
          </Field>
          <span className="text-xs text-[var(--text-faint)]">{T.emailFixed}</span>
        </div>
        <div className="sm:col-span-2">
          <Button type="submit" disabled={!changed} loading={busy}>
            {T.saveName}
          </Button>
        </div>
      </form>
    </SettingsCard>
  );
}

export function PasswordSection() {
  const changePassword = useAuthStore((s) => s.changePassword);
  const [current, setCurrent] = useState("");
  const [next, setNext] = useState("");
  const [repeat, setRepeat] = useState("");
  const [busy, setBusy] = useState(false);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy) return;
    const problem = passwordProblem(current, next, repeat);
    if (problem) {
      toast.error(problem);
      return;
    }
    setBusy(true);
    try {
      await changePassword(current, next);
      toast.success(T.passwordChanged);
      setCurrent("");
      setNext("");
      setRepeat("");
    } catch (error) {
      toast.error(failureMessage(error, T.passwordFailed));
    } finally {
      setBusy(false);
    }
  };

  const field = (
    label: string,
    value: string,
    set: (v: string) => void,
    placeholder: string,
    auto: string,
  ) => (
    <Field label={label}>
      <TextInput
        type="password"
        dir="ltr"
        autoComplete={auto}
        placeholder={placeholder}
        value={value}
        onChange={(event) => set(event.target.value)}
      />
    </Field>
  );

  return (
    <SettingsCard
      name="password"
      icon={<LockIcon />}
      title={T.passwordTitle}
      description={T.passwordDescription}
    >
      <form className="grid gap-4 sm:grid-cols-3" onSubmit={submit} noValidate>
        {field(T.currentPassword, current, setCurrent, T.currentPlaceholder, "current-password")}
        {field(T.newPassword, next, setNext, T.newPlaceholder, "new-password")}
        {field(T.repeatPassword, repeat, setRepeat, "", "new-password")}
        <div className="sm:col-span-3">
          <Button type="submit" loading={busy}>
            {T.changePassword}
          </Button>
        </div>
      </form>
    </SettingsCard>
  );
}
