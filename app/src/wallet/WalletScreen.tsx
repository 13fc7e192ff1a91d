import { ScreenPlaceholder } from "../frame/ScreenPlaceholder";
import { walletTexts } from "./texts";

export function WalletScreen() {
  return <ScreenPlaceholder screen="WalletScreen" title={walletTexts.title} />;
}
