import { GamepadIcon, JoystickIcon, MonitorIcon, PhoneIcon } from "../icons/icons";
import { platformKey } from "./taxonomy";

const ICONS = { pc: MonitorIcon, android: PhoneIcon, console: GamepadIcon } as const;

/** The icon of a platform; any platform but the three known ones gets a generic game icon. */
export const platformIcon = (category: string) =>
  ICONS[platformKey(category) as keyof typeof ICONS] ?? JoystickIcon;
