import { Link } from "react-router";
import { HeadsetIcon } from "@mavlet/ui";
import { supportPaths } from "../support/paths";
import { useAboutPage } from "./queries";
import { ServicePage } from "./ServicePage";
import { settingsTexts as T } from "./texts";

export function AboutScreen() {
  const page = useAboutPage();
  return (
    <ServicePage
      screen="AboutScreen"
      title={T.about}
      subtitle={T.aboutSubtitle}
      page={page}
      footer={
        page.data && (
          <Link
            to={supportPaths.list()}
            className="glass flex items-center gap-4 rounded-[var(--radius-2xl)] p-5 transition-colors hover:border-[var(--primary)]"
          >
            <span className="glass-inset grid size-10 place-items-center rounded-[var(--radius-control)] text-[var(--primary)]">
              <HeadsetIcon className="size-5" />
            </span>
            <span className="flex flex-col gap-1">
              <span className="font-bold">{T.questions}</span>
              <span className="text-sm text-[var(--text-muted)]">{T.questionsHint}</span>
            </span>
          </Link>
        )
      }
    />
  );
}
