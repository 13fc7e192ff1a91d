import { HeadsetIcon } from "@mavlet/ui";
import type { AreaRoute } from "../frame/areaRoute";
import { NewTicketScreen } from "./NewTicketScreen";
import { SupportScreen } from "./SupportScreen";
import { supportTexts } from "./texts";
import { TicketScreen } from "./TicketScreen";

/** The rail's support item carries a dot while an answer is unread. */
export const SUPPORT_PATH = "/support";

export const supportRoutes: AreaRoute[] = [
  {
    path: "support",
    element: <SupportScreen />,
    nav: { label: supportTexts.nav, Icon: HeadsetIcon, place: 7 },
  },
  { path: "support/new", element: <NewTicketScreen /> },
  { path: "support/:ticketId", element: <TicketScreen /> },
];
