import { useRoutes } from "@mavlet/ui";
import { BackLink } from "../frame/BackLink";
import { useInstallTerms } from "./queries";
import { ServicePage } from "./ServicePage";
import { settingsTexts as T } from "./texts";

export function TermsScreen() {
  const routes = useRoutes();
  return (
    <ServicePage
      screen="TermsScreen"
      title={T.terms}
      subtitle={T.termsSubtitle}
      page={useInstallTerms()}
      footer={<BackLink to={routes.storeHome()} label={T.backToStore} className="text-[var(--primary)]" />}
    />
  );
}
