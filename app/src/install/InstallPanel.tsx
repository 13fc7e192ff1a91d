import { useState } from "react";
import { Button, CheckIcon, cx, LockIcon, platformLabel, usePlatform } from "@mavlet/ui";
import type { EntitlementDetail, ProductDetail } from "@mavlet/ui/contract";
import { InstallControl } from "./InstallControl";
import { InstallDialog } from "./InstallDialog";
import { installPanelPlan, type PanelDialog } from "./logic";
import { blockedTexts, installTexts as T } from "./texts";

export const supportLink = (productId: string) =>
  `/support/new?topic=product-issue&productId=${encodeURIComponent(productId)}`;

/** The product page's install block: what this user can do about installing this product. */
export function InstallPanel({
  product,
  entitlement,
  owned,
}: {
  product: ProductDetail;
  entitlement: EntitlementDetail | undefined;
  owned: boolean;
}) {
  const { Link } = usePlatform();
  const [dialog, setDialog] = useState<PanelDialog | null>(null);
  const plan = installPanelPlan(product, entitlement, owned);
  const platform = platformLabel(product.category, product.categoryLabel);
  const { body } = plan;
  const dialogOf = body.kind === "blocked" ? body.dialog : body.kind === "dialog" ? body.dialog : null;
  const unreleased = (
    <p className="text-sm text-[var(--text-muted)]">{blockedTexts.unreleased.explanation}</p>
  );

  let note: string;
  if (plan.open) note = plan.pc ? T.openPcNote : T.openOtherNote(platform);
  else {
    note = (plan.pc ? "" : `${T.otherPlatformNote(platform)} `) + (owned ? T.ownedNote : T.buyFirstNote);
  }

  return (
    <div className="flex flex-col gap-3" data-install-panel={body.kind}>
      <div className="relative">
        <div
          className={cx("flex flex-col gap-2", plan.lock && "pointer-events-none select-none blur-[3px]")}
          aria-hidden={plan.lock ? true : undefined}
          inert={plan.lock ? true : undefined}
        >
          {body.kind === "pending" && (
            <Button variant="success" className="w-full" disabled>
              {T.downloadAndInstall}
            </Button>
          )}
          {body.kind === "control" && <InstallControl entry={product} frame="panel" />}
          {body.kind === "unreleased" && unreleased}
          {body.kind === "blocked" && (
            <p className="text-sm text-[var(--text-muted)]">{blockedTexts[body.reason].explanation}</p>
          )}
          {dialogOf && (
            <Button variant="success" className="w-full" onClick={() => setDialog(dialogOf)}>
              {T.downloadAndInstall}
            </Button>
          )}
          {body.kind === "library" && (
            <Button variant="secondary" className="w-full" asChild>
              <Link to="/library">{T.installFromLibrary}</Link>
            </Button>
          )}
          {plan.report && (
            <Button variant="danger" size="sm" className="w-full" asChild>
              <Link to={supportLink(product.id)}>{T.reportProblem}</Link>
            </Button>
          )}
        </div>
        {plan.lock && (
          <div
            className="absolute inset-0 flex flex-col items-center justify-center gap-1 rounded-[var(--radius-2xl)] bg-black/50 text-center"
            data-install-lock={plan.lock}
          >
            <LockIcon className="size-5 text-[var(--warning)]" />
            <p className="text-sm font-bold">{T.buyersOnly}</p>
            <p className="text-xs text-[var(--text-muted)]">
              {plan.lock === "claim" ? T.afterClaim : T.afterPurchase}
            </p>
          </div>
        )}
      </div>
      <p className="flex gap-1.5 text-xs text-[var(--text-muted)]" data-install-note="">
        {!plan.open && owned && <CheckIcon className="size-4 shrink-0 text-[var(--success)]" />}
        <span>{note}</span>
      </p>
      {dialog && (
        <InstallDialog
          entry={product}
          open
          onClose={() => setDialog(null)}
          installable={false}
          installBlockedReason={dialog.reason}
          canAutoInstall={dialog.canAutoInstall}
        />
      )}
    </div>
  );
}
