import type { ComponentType } from "react";
import type { TicketSummary } from "@mavlet/ui/contract";
import {
  Badge,
  Skeleton,
  cx,
  CartIcon,
  DownloadIcon,
  HelpIcon,
  MegaphoneIcon,
  PackageIcon,
  UserIcon,
  WalletIcon,
  WarningIcon,
  type IconProps,
} from "@mavlet/ui";
import { STATUS_TONES } from "./tickets";
import { supportTexts as T } from "./texts";

const TOPIC_ICONS: Record<string, ComponentType<IconProps>> = {
  "product-issue": PackageIcon,
  install: DownloadIcon,
  wallet: WalletIcon,
  payment: CartIcon,
  account: UserIcon,
  "launcher-bug": WarningIcon,
  request: MegaphoneIcon,
  other: HelpIcon,
};

export function TopicIcon({ topicId, className }: { topicId: string; className?: string }) {
  const Icon = TOPIC_ICONS[topicId] ?? HelpIcon;
  return <Icon className={className} aria-hidden="true" />;
}

export function StatusBadge({ status }: { status: TicketSummary["status"] }) {
  return <Badge tone={STATUS_TONES[status]}>{T.status[status]}</Badge>;
}

/** Stand-ins for rows or cards that are still loading. */
export function Placeholders({
  count,
  className,
  grid = false,
}: {
  count: number;
  className: string;
  grid?: boolean;
}) {
  return (
    <div className={grid ? "grid gap-3 sm:grid-cols-2" : "flex flex-col gap-3"} data-loading="">
      {Array.from({ length: count }, (_, i) => (
        <Skeleton key={i} className={cx("w-full", className)} />
      ))}
    </div>
  );
}
