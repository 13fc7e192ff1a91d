import { useState, type FormEvent, type ReactNode } from "react";
import { m } from "motion/react";
import {
  Button,
  EASE,
  ExternalLink,
  Field,
  LockIcon,
  RefreshIcon,
  ShieldCheckIcon,
  SparkleIcon,
  TextInput,
  UserIcon,
  toAsciiDigits,
  toast,
} from "@mavlet/ui";
import { asCommandError } from "../core/errors";
import { frameTexts } from "../frame/texts";
import { sessionTexts as T } from "./texts";
import { useAuthStore } from "./authStore";

/** Registration also asks for a dot in the domain, which the e-mail field type alone does not. */
export const EMAIL_PATTERN = "[^@\\s]+@[^@\\s]+\\.[^@\\s]+";

const FORGOT_URL = `${__MAVLET_SITE_ORIGIN__}/account/forgot`;

const POINT_ICONS = [ShieldCheckIcon, SparkleIcon, RefreshIcon];

type Mode = "login" | "register";

export function LoginScreen() {
  const login = useAuthStore((s) => s.login);
  const completeMfaLogin = useAuthStore((s) => s.completeMfaLogin);
  const register = useAuthStore((s) => s.register);

  const [mode, setMode] = useState<Mode>("login");
  const [displayName, setDisplayName] = useState("");
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [busy, setBusy] = useState(false);
  // The second-factor token lives in this component only: never in a store, never on disk.
  const [mfaToken, setMfaToken] = useState<string | null>(null);
  const [code, setCode] = useState("");
  const [created, setCreated] = useState<{ email: string; sent: boolean } | null>(null);

  const submit = async (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (busy) return;
    // The field's own type and pattern judge the address, as the webview would; the form says so in
    // Persian instead of the webview's English bubble.
    const emailField = event.currentTarget.elements.namedItem("email");
    if (emailField instanceof HTMLInputElement && !emailField.validity.valid) {
      toast.error(T.emailTitle);
      emailField.focus();
      return;
    }
    if (!email.trim() || !password.trim()) {
      toast.error(T.missingCredentials);
      return;
    }
    if (mode === "register" && !displayName.trim()) {
      toast.error(T.missingName);
      return;
    }
    setBusy(true);
    try {
      if (mode === "login") {
        const outcome = await login(email, password);
        if (outcome.status === "mfaRequired") {
          setPassword("");
          setCode("");
          setMfaToken(outcome.mfaToken);
        } else {
          toast.success(T.welcome);
        }
      } else {
        const result = await register(email, password, displayName.trim());
        setPassword("");
        setCreated({ email: result.email, sent: result.verificationSent });
      }
    } catch (error) {
      toast.error(asCommandError(error)?.message ?? (mode === "login" ? T.loginFailed : T.registerFailed));
    } finally {
      setBusy(false);
    }
  };

  const submitCode = async (event: FormEvent) => {
    event.preventDefault();
    if (!mfaToken || busy) return;
    // A code typed on a Persian keyboard has Persian digits; the service compares ASCII ones.
    const trimmed = toAsciiDigits(code.trim());
    if (!trimmed) {
      toast.error(T.missingCode);
      return;
    }
    setBusy(true);
    try {
      await completeMfaLogin(mfaToken, trimmed);
      toast.success(T.welcome);
    } catch (error) {
      const failure = asCommandError(error);
      toast.error(failure?.message ?? T.mfaFailed);
      if (failure?.code === "AUTH_INVALID") {
        setMfaToken(null);
        setCode("");
      }
    } finally {
      setBusy(false);
    }
  };

  const leaveMfa = () => {
    setMfaToken(null);
    setCode("");
  };

  let face: ReactNode;
  if (created) {
    face = (
      <div className="flex flex-col gap-4" data-face="created">
        <h1 className="text-2xl font-extrabold">{T.createdHeading}</h1>
        <p className="text-sm leading-7 text-[var(--text-muted)]">
          {created.sent ? T.sentBefore : T.notSentBefore}{" "}
          <bdi dir="ltr" className="font-semibold text-[var(--text)]">
            {created.email}
          </bdi>{" "}
          {created.sent ? T.sentAfter : T.notSentAfter}
        </p>
        <p className="text-xs leading-6 text-[var(--text-faint)]">{T.createdHint}</p>
        <Button
          onClick={() => {
            setCreated(null);
            setMode("login");
          }}
        >
          {T.createdBack}
        </Button>
      </div>
    );
  } else if (mfaToken) {
    face = (
      <form className="flex flex-col gap-4" onSubmit={submitCode} data-face="mfa" noValidate>
        <h1 className="text-2xl font-extrabold">{T.mfaHeading}</h1>
        <p className="text-sm leading-7 text-[var(--text-muted)]">{T.mfaText}</p>
        <Field label={T.mfaLabel}>
          <TextInput
            name="code"
            dir="ltr"
            autoComplete="one-time-code"
            placeholder={T.mfaPlaceholder}
            className="text-center tracking-[0.4em]"
            value={code}
            onChange={(e) => setCode(e.target.value)}
          />
        </Field>
        <Button type="submit" loading={busy}>
          {T.mfaSubmit}
        </Button>
        <Button variant="ghost" onClick={leaveMfa}>
          {T.mfaBack}
        </Button>
      </form>
    );
  } else {
    const registering = mode === "register";
    face = (
      <form className="flex flex-col gap-4" onSubmit={submit} data-face={mode} noValidate>
        <div>
          <h1 className="text-2xl font-extrabold">{registering ? T.registerHeading : T.loginHeading}</h1>
          <p className="mt-1 text-sm text-[var(--text-muted)]">
            {registering ? T.registerSubtitle : T.loginSubtitle}
          </p>
        </div>
        {registering && (
          <Field label={T.nameLabel}>
            <TextInput
              name="displayName"
              icon={<UserIcon />}
              placeholder={T.namePlaceholder}
              autoComplete="name"
              value={displayName}
              onChange={(e) => setDisplayName(e.target.value)}
            />
          </Field>
        )}
        <Field label={T.emailLabel}>
          <TextInput
            name="email"
            type="email"
            dir="ltr"
            icon={<UserIcon />}
            placeholder={T.emailPlaceholder}
            autoComplete="email"
            pattern={registering ? EMAIL_PATTERN : undefined}
            title={registering ? T.emailTitle : undefined}
            value={email}
            onChange={(e) => setEmail(e.target.value)}
          />
        </Field>
        <Field label={T.passwordLabel}>
          <TextInput
            name="password"
            type="password"
            dir="ltr"
            icon={<LockIcon />}
            placeholder={T.passwordPlaceholder}
            autoComplete={registering ? "new-password" : "current-password"}
            value={password}
            onChange={(e) => setPassword(e.target.value)}
          />
        </Field>
        <Button type="submit" loading={busy}>
          {registering ? T.registerSubmit : T.loginSubmit}
        </Button>
        {!registering && (
          <ExternalLink
            href={FORGOT_URL}
            className="self-start text-sm text-[var(--primary)] hover:underline"
          >
            {T.forgot}
          </ExternalLink>
        )}
        <p className="text-center text-sm text-[var(--text-muted)]">
          {registering ? T.haveAccount : T.noAccount}{" "}
          <button
            type="button"
            className="font-semibold text-[var(--primary)] hover:underline"
            onClick={() => setMode(registering ? "login" : "register")}
          >
            {registering ? T.toLogin : T.toRegister}
          </button>
        </p>
      </form>
    );
  }

  return (
    <div
      className="relative flex h-full items-center justify-center overflow-hidden p-6"
      data-screen="LoginScreen"
    >
      <span className="soft-glow -top-40 end-[-10rem] size-[32rem] [--glow:color-mix(in_oklab,var(--primary)_25%,transparent)]" />
      <span className="soft-glow -bottom-40 start-[-10rem] size-[28rem] [--glow:color-mix(in_oklab,var(--accent)_15%,transparent)]" />
      <m.div
        className="glass relative grid w-full max-w-4xl overflow-hidden rounded-[var(--radius-3xl)] shadow-[var(--elev-cinematic)] md:grid-cols-2"
        initial={{ opacity: 0, y: 24 }}
        animate={{ opacity: 1, y: 0 }}
        transition={{ duration: 0.5, ease: EASE }}
      >
        <div className="glass-inset hidden flex-col gap-6 p-8 md:flex">
          <img
            src="/brand/mavlet-logo.svg"
            width={10079}
            height={3817}
            alt={frameTexts.logoAlt}
            draggable={false}
            className="h-auto w-40"
          />
          <ul className="flex flex-col gap-5">
            {T.points.map((point, i) => {
              const Icon = POINT_ICONS[i]!;
              return (
                <m.li
                  key={point.title}
                  className="flex gap-3"
                  initial={{ opacity: 0, y: 12 }}
                  animate={{ opacity: 1, y: 0 }}
                  transition={{ delay: 0.25 + i * 0.08, duration: 0.5, ease: EASE }}
                >
                  <span className="grid size-10 shrink-0 place-items-center rounded-[var(--radius-control)] bg-[var(--primary)]/15 text-[var(--primary)]">
                    <Icon />
                  </span>
                  <span>
                    <span className="block font-bold">{point.title}</span>
                    <span className="text-sm text-[var(--text-muted)]">{point.line}</span>
                  </span>
                </m.li>
              );
            })}
          </ul>
          <p className="mt-auto text-sm leading-7 text-[var(--text-muted)]">{T.footer}</p>
        </div>
        <div className="p-8">{face}</div>
      </m.div>
    </div>
  );
}
