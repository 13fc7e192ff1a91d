import { HeadsetIcon } from "@mavlet/ui";
import type { AreaRoute } from "../frame/areaRoute";
import { NewTicketScreen } from "./NewTicketScreen";
import { SupportScreen } from "./SupportScreen";
import { supportTexts } from "./texts";
import { TicketScreen } from "./TicketScreen";

export { SUPPORT_PATH, supportPaths } from "./paths";

export const supportRoutes: AreaRoute[] = [
  {
    path: "support",
    element: <SupportScreen />,
    nav: { label: supportTexts.nav, Icon: HeadsetIcon, place: 7 },
  },
  { path: "support/new", element: <NewTicketScreen /> },
  { path: "support/:ticketId", element: <TicketScreen /> },
];
