import type { ComponentType, ReactNode } from "react";
import type { IconProps } from "@mavlet/ui";

/** An item of the navigation rail, given by the route it leads to. */
export interface NavEntry {
  label: string;
  Icon: ComponentType<IconProps>;
  /** Place in the rail, from the top. */
  place: number;
  /** Marked only on its own address (the home page); otherwise on every address below it too. */
  exact?: boolean;
}

/** A plain link of the rail's second section ("بیشتر"). */
export interface MoreEntry {
  label: string;
  place: number;
}

/** One address of an area: its path under "/", its screen and, for the rail's items, its entry. */
export interface AreaRoute {
  /** Absent for the index route "/". */
  path?: string;
  element: ReactNode;
  nav?: NavEntry;
  more?: MoreEntry;
}
