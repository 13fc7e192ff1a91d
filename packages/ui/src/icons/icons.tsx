import type { ReactNode, SVGProps } from "react";

export type IconProps = SVGProps<SVGSVGElement>;

// Marked pure so that an icon no screen imports stays out of the script.
/*#__NO_SIDE_EFFECTS__*/
function icon(shapes: ReactNode) {
  const Icon = (props: IconProps) => (
    <svg
      width={20}
      height={20}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={1.8}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      {...props}
    >
      {shapes}
    </svg>
  );
  return Icon;
}

export const HomeIcon = icon(<path d="M3 11 12 3l9 8M5 10v10h5v-6h4v6h5V10" />);
export const StoreIcon = icon(
  <>
    <path d="M4 9h16l-1.5-5h-13z" />
    <path d="M5 9v11h14V9M9 20v-6h6v6" />
  </>,
);
export const LibraryIcon = icon(
  <>
    <rect x="4" y="4" width="4" height="16" rx="1" />
    <rect x="10" y="4" width="4" height="16" rx="1" />
    <path d="m16.5 5 3.5 1-3.5 14-3-1" />
  </>,
);
export const DownloadIcon = icon(<path d="M12 4v11m-5-5 5 5 5-5M5 20h14" />);
export const SettingsIcon = icon(
  <>
    <circle cx="12" cy="12" r="3" />
    <path d="M12 2v3m0 14v3M2 12h3m14 0h3M4.9 4.9 7 7m10 10 2.1 2.1M4.9 19.1 7 17m10-10 2.1-2.1" />
  </>,
);
export const SearchIcon = icon(
  <>
    <circle cx="11" cy="11" r="7" />
    <path d="m20 20-4-4" />
  </>,
);
export const StarIcon = icon(
  <path d="m12 3 2.8 5.7 6.2.9-4.5 4.4 1 6.2L12 17.3 6.5 20.2l1-6.2L3 9.6l6.2-.9z" />,
);
export const SparkleIcon = icon(
  <path d="M12 3v4m0 10v4M3 12h4m10 0h4M6 6l2.5 2.5m7 7L18 18M6 18l2.5-2.5m7-7L18 6" />,
);
export const FlameIcon = icon(
  <path d="M12 21c4 0 7-2.7 7-6.5 0-4-3-6-4-10-2 2-3 4-3 6-1-1-2-2-2-4-2 2-5 5-5 8C5 18.3 8 21 12 21z" />,
);
export const RefreshIcon = icon(
  <path d="M20 11a8 8 0 0 0-14.6-4M4 4v4h4m-4 5a8 8 0 0 0 14.6 4M20 20v-4h-4" />,
);
export const GamepadIcon = icon(
  <>
    <rect x="2" y="7" width="20" height="11" rx="5" />
    <path d="M7 11v3m-1.5-1.5h3M15 12h.01M18 13.5h.01" />
  </>,
);
export const ArrowLeftIcon = icon(<path d="M19 12H5m6-6-6 6 6 6" />);
export const ArrowRightIcon = icon(<path d="M5 12h14m-6-6 6 6-6 6" />);
export const CompassIcon = icon(
  <>
    <circle cx="12" cy="12" r="9" />
    <path d="m15.5 8.5-2 5-5 2 2-5z" />
  </>,
);
export const PlayIcon = icon(<path d="M7 4v16l13-8z" />);
export const PauseIcon = icon(<path d="M8 5v14m8-14v14" />);
export const VolumeIcon = icon(<path d="M4 9h4l5-4v14l-5-4H4zm12 0a4 4 0 0 1 0 6m2.5-8.5a8 8 0 0 1 0 11" />);
export const MuteIcon = icon(<path d="M4 9h4l5-4v14l-5-4H4zm12 1 5 5m0-5-5 5" />);
export const MoreIcon = icon(
  <>
    <circle cx="5" cy="12" r="1" />
    <circle cx="12" cy="12" r="1" />
    <circle cx="19" cy="12" r="1" />
  </>,
);
export const YoutubeIcon = icon(
  <>
    <rect x="2" y="5" width="20" height="14" rx="4" />
    <path d="m10 9 5 3-5 3z" />
  </>,
);
export const AparatIcon = icon(
  <>
    <circle cx="12" cy="12" r="8" />
    <circle cx="12" cy="12" r="2" />
    <path d="M9 6.5h.01M17.5 9h.01M15 17.5h.01M6.5 15h.01" />
  </>,
);
export const FullscreenIcon = icon(<path d="M4 9V4h5m6 0h5v5m0 6v5h-5m-6 0H4v-5" />);
export const ExitFullscreenIcon = icon(<path d="M9 4v5H4m16 0h-5V4m0 16v-5h5M4 15h5v5" />);
export const PictureInPictureIcon = icon(
  <>
    <rect x="3" y="5" width="18" height="14" rx="2" />
    <rect x="12" y="12" width="6" height="4" rx="1" />
  </>,
);
export const SpeedIcon = icon(<path d="M4 18a8 8 0 1 1 16 0M12 14l4-5" />);
export const CheckIcon = icon(<path d="m5 12 5 5 9-10" />);
export const ShieldCheckIcon = icon(
  <path d="M12 3 4 6v6c0 5 3.5 8 8 9 4.5-1 8-4 8-9V6zm-3.5 9 2.5 2.5 4.5-5" />,
);
export const CalendarIcon = icon(
  <>
    <rect x="3" y="5" width="18" height="16" rx="2" />
    <path d="M3 10h18M8 3v4m8-4v4" />
  </>,
);
export const LayersIcon = icon(<path d="m12 3 9 5-9 5-9-5zm-9 9 9 5 9-5M3 16l9 5 9-5" />);
export const HeartIcon = icon(
  <path d="M12 20s-8-4.7-8-10.5A4.5 4.5 0 0 1 12 7a4.5 4.5 0 0 1 8 2.5C20 15.3 12 20 12 20z" />,
);
export const PhoneIcon = icon(
  <>
    <rect x="7" y="2" width="10" height="20" rx="2" />
    <path d="M11 18h2" />
  </>,
);
export const MonitorIcon = icon(
  <>
    <rect x="3" y="4" width="18" height="12" rx="2" />
    <path d="M8 20h8m-4-4v4" />
  </>,
);
export const CloseIcon = icon(<path d="M6 6l12 12M18 6 6 18" />);
export const InfoIcon = icon(
  <>
    <circle cx="12" cy="12" r="9" />
    <path d="M12 11v5m0-8h.01" />
  </>,
);
export const LogoutIcon = icon(<path d="M14 4h5v16h-5M10 8l-4 4 4 4m-4-4h10" />);
export const LockIcon = icon(
  <>
    <rect x="5" y="10" width="14" height="11" rx="2" />
    <path d="M8 10V7a4 4 0 0 1 8 0v3" />
  </>,
);
export const UserIcon = icon(
  <>
    <circle cx="12" cy="8" r="4" />
    <path d="M4 21a8 8 0 0 1 16 0" />
  </>,
);
export const WalletIcon = icon(
  <>
    <path d="M4 7h15a1 1 0 0 1 1 1v11H5a1 1 0 0 1-1-1V6a2 2 0 0 1 2-2h11v3" />
    <path d="M16 13h.01" />
  </>,
);
export const PlusIcon = icon(<path d="M12 5v14M5 12h14" />);
export const MinusIcon = icon(<path d="M5 12h14" />);
export const BellIcon = icon(<path d="M6 16V11a6 6 0 0 1 12 0v5l2 2H4zm4 4h4" />);
export const HeadsetIcon = icon(
  <path d="M4 15v-3a8 8 0 0 1 16 0v3M4 15h3v5H5a1 1 0 0 1-1-1zm16 0h-3v5h2a1 1 0 0 0 1-1z" />,
);
export const PackageIcon = icon(<path d="m12 3 8 4.5v9L12 21l-8-4.5v-9zm0 9 8-4.5M12 12v9m0-9L4 7.5" />);
export const CartIcon = icon(
  <>
    <path d="M3 4h2l2.5 11h11L21 7H6.2" />
    <circle cx="9" cy="19.5" r="1.3" />
    <circle cx="17" cy="19.5" r="1.3" />
  </>,
);
export const TrashIcon = icon(<path d="M4 7h16M9 7V4h6v3m-8 0 1 13h8l1-13" />);
export const HistoryIcon = icon(<path d="M4 12a8 8 0 1 0 2.4-5.7M4 4v4h4m4-1v5l3 2" />);
export const ChevronDownIcon = icon(<path d="m6 9 6 6 6-6" />);
export const ChevronRightIcon = icon(<path d="m9 6 6 6-6 6" />);
export const ChevronLeftIcon = icon(<path d="m15 6-6 6 6 6" />);
export const CopyIcon = icon(
  <>
    <rect x="8" y="8" width="12" height="12" rx="2" />
    <path d="M16 8V5a1 1 0 0 0-1-1H5a1 1 0 0 0-1 1v10a1 1 0 0 0 1 1h3" />
  </>,
);
export const ImageOffIcon = icon(
  <path d="M3 3l18 18M9 5h10a2 2 0 0 1 2 2v10M19 21H5a2 2 0 0 1-2-2V7m0 10 5-5 3 3m3-3 1 1" />,
);
export const WarningIcon = icon(<path d="M12 3 2 20h20zm0 6v5m0 3h.01" />);
export const ClockIcon = icon(
  <>
    <circle cx="12" cy="12" r="9" />
    <path d="M12 7v5l3 2" />
  </>,
);
export const HelpIcon = icon(
  <>
    <circle cx="12" cy="12" r="9" />
    <path d="M9.5 9.5a2.5 2.5 0 0 1 5 0c0 2-2.5 2-2.5 4m0 3h.01" />
  </>,
);
export const CupIcon = icon(
  <path d="M5 8h11v6a5 5 0 0 1-5 5h-1a5 5 0 0 1-5-5zm11 1h2a2 2 0 0 1 0 4h-2M8 3v2m3-2v2m3-2v2" />,
);
export const DiceIcon = icon(
  <>
    <rect x="4" y="4" width="16" height="16" rx="3" />
    <path d="M8.5 8.5h.01M15.5 8.5h.01M12 12h.01M8.5 15.5h.01M15.5 15.5h.01" />
  </>,
);
export const PaperclipIcon = icon(
  <path d="m20 11-8.5 8.5a5 5 0 0 1-7-7L13 4a3.5 3.5 0 0 1 5 5l-8.5 8.5a2 2 0 0 1-3-3L14 7" />,
);
export const SendIcon = icon(<path d="M21 3 3 10l7 3 3 7zm-11 10 4-4" />);
export const FileIcon = icon(<path d="M6 3h8l5 5v13H6zm8 0v5h5" />);
export const ImageIcon = icon(
  <>
    <rect x="3" y="4" width="18" height="16" rx="2" />
    <circle cx="9" cy="10" r="2" />
    <path d="m3 18 6-5 4 3 3-2 5 4" />
  </>,
);
export const MegaphoneIcon = icon(<path d="M4 10v4h3l8 5V5L7 10zm14-1a4 4 0 0 1 0 6M7 14l1 6h3l-1-5" />);
export const BallotIcon = icon(
  <>
    <rect x="4" y="10" width="16" height="10" rx="2" />
    <path d="M8 10V4h8v6M10 7l1.5 1.5L14 6" />
  </>,
);
export const JoystickIcon = icon(<path d="M12 3a3 3 0 1 0 0 6 3 3 0 0 0 0-6m0 6v6m-7 0h14l1 5H4z" />);
