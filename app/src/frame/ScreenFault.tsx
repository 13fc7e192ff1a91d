import { Component, type ReactNode } from "react";
import { Link } from "react-router";
import { Button, CompassIcon, WarningIcon } from "@mavlet/ui";
import { frameTexts as T } from "./texts";

/** What the frame shows in place of a screen it cannot show, with the way home. */
function FaultPanel({
  screen,
  icon,
  title,
  text,
}: {
  screen: string;
  icon: ReactNode;
  title: string;
  text: string;
}) {
  return (
    <section
      className="flex flex-col items-center gap-3 px-[var(--page-gutter)] py-16 text-center"
      data-screen={screen}
    >
      <span className="glass-inset grid size-14 place-items-center rounded-[var(--radius-2xl)] text-[var(--primary)] [&>svg]:size-7">
        {icon}
      </span>
      <h1 className="text-lg font-bold">{title}</h1>
      <p className="max-w-md text-sm text-[var(--text-muted)]">{text}</p>
      <Button variant="secondary" asChild>
        <Link to="/">{T.goHome}</Link>
      </Button>
    </section>
  );
}

/**
 * An address no route knows (an old link, a typed address): without this the frame's column
 * would stay empty, a window with nothing to click in it.
 */
export function NotFoundScreen() {
  return (
    <FaultPanel
      screen="NotFoundScreen"
      icon={<CompassIcon />}
      title={T.notFoundTitle}
      text={T.notFoundText}
    />
  );
}

/**
 * A screen that throws while it draws would take the whole page with it (React unmounts the tree up
 * to the nearest boundary, and there was none): the rail and the top bar stay, and the column says
 * what happened. The frame mounts one per address, so leaving the address starts afresh.
 */
export class ScreenBoundary extends Component<{ children: ReactNode }, { failed: boolean }> {
  override state = { failed: false };

  static getDerivedStateFromError() {
    return { failed: true };
  }

  override render() {
    if (!this.state.failed) return this.props.children;
    return <FaultPanel screen="ScreenFault" icon={<WarningIcon />} title={T.faultTitle} text={T.faultText} />;
  }
}
