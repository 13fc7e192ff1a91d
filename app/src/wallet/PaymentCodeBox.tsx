import { useEffect, useState } from "react";
import { m, useReducedMotion } from "motion/react";
import { Button, CheckIcon, CopyIcon, Skeleton, cx, toast } from "@mavlet/ui";
import { walletTexts as T } from "./texts";

const COPIED_MS = 1_800;

/** The user's payment code, typed in letter by letter, with its copy button or the retry box. */
export function PaymentCodeBox({
  code,
  loading,
  failed,
  onRetry,
}: {
  code: string | null;
  loading: boolean;
  failed: boolean;
  onRetry: () => void;
}) {
  const reduced = useReducedMotion() ?? false;
  const [copied, setCopied] = useState(false);

  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), COPIED_MS);
    return () => clearTimeout(timer);
  }, [copied]);

  if (failed && !loading && !code) {
    return (
      <div className="glass-inset flex items-center justify-between gap-3 rounded-[var(--radius-2xl)] p-3 text-sm">
        <span className="text-danger">{T.codeFailed}</span>
        <Button size="sm" variant="secondary" onClick={onRetry}>
          {T.retry}
        </Button>
      </div>
    );
  }

  const copy = async () => {
    if (!code) return;
    try {
      await navigator.clipboard.writeText(code);
      setCopied(true);
    } catch {
      toast.error(T.copyFailed);
    }
  };

  return (
    <div className="glass-inset flex items-center justify-between gap-3 rounded-[var(--radius-2xl)] p-3">
      {code ? (
        <code dir="ltr" className="font-mono text-lg font-bold tracking-widest" data-payment-code={code}>
          {[...code].map((c, i) =>
            reduced ? (
              <span key={i} className={cx(c === "-" && "text-primary")}>
                {c}
              </span>
            ) : (
              <m.span
                key={i}
                className={cx("inline-block", c === "-" && "text-primary")}
                initial={{ opacity: 0, y: 6 }}
                animate={{ opacity: 1, y: 0 }}
                transition={{ delay: 0.04 * i }}
              >
                {c}
              </m.span>
            ),
          )}
        </code>
      ) : (
        <Skeleton className="h-7 w-40" />
      )}
      <button
        type="button"
        aria-label={T.copyCode}
        title={T.copyCode}
        disabled={!code}
        onClick={copy}
        className="grid size-9 place-items-center rounded-[var(--radius-control)] text-muted hover:bg-white/5 hover:text-text disabled:opacity-50"
      >
        {copied ? <CheckIcon className="size-5 text-success" /> : <CopyIcon className="size-5" />}
      </button>
    </div>
  );
}
