import { Link } from "react-router";
import { ArrowRightIcon, useRoutes } from "@mavlet/ui";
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
      footer={
        <Link
          to={routes.storeHome()}
          className="inline-flex items-center gap-2 self-start text-sm text-[var(--primary)] hover:underline"
        >
          <ArrowRightIcon className="size-4" />
          {T.backToStore}
        </Link>
      }
    />
  );
}
