import { WalletIcon } from "@mavlet/ui";
import type { AreaRoute } from "../frame/areaRoute";
import { walletTexts } from "./texts";
import { WalletScreen } from "./WalletScreen";

export const walletRoutes: AreaRoute[] = [
  { path: "wallet", element: <WalletScreen />, nav: { label: walletTexts.nav, Icon: WalletIcon, place: 4 } },
];
