import { BallotIcon } from "@mavlet/ui";
import type { AreaRoute } from "../frame/areaRoute";
import { PollScreen } from "./PollScreen";
import { pollTexts } from "./texts";

export const pollRoutes: AreaRoute[] = [
  { path: "poll", element: <PollScreen />, nav: { label: pollTexts.nav, Icon: BallotIcon, place: 5 } },
];
