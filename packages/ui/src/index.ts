export * from "./platform/types";
export { PlatformProvider, usePlatform, useRoutes, useScrollContainer } from "./platform/PlatformProvider";
export * from "./format/format";
export { classifyHref, isHttpsUrl, safeColor, safeHttpUrl, type HrefTarget } from "./links/href";
export { ExternalLink } from "./links/ExternalLink";
export { ServiceLink } from "./links/ServiceLink";
export {
  toast,
  toastStore,
  useToastStore,
  createToastStore,
  TOAST_DURATION_MS,
  type Toast,
} from "./toast/store";
export { Toaster } from "./toast/Toaster";
export { MarkdownView } from "./markdown/MarkdownView";
export { MarkdownGallery } from "./markdown/MarkdownGallery";
export { Lightbox } from "./primitives/Lightbox";
export { parseBlocks, parseInline } from "./markdown/parse";
export { Button, type ButtonProps } from "./primitives/Button";
export { TextInput } from "./primitives/TextInput";
export { Field } from "./primitives/Field";
export { Modal } from "./primitives/Modal";
export { Spinner, LoadingDots, LogoSpinner } from "./primitives/Spinner";
export { EmptyState, Badge, Skeleton, LoadingOverlay, Reveal, type BadgeTone } from "./primitives/misc";
export { FitRow, fitCount } from "./primitives/FitRow";
export { TiltCard } from "./primitives/TiltCard";
export { MotionLink } from "./primitives/MotionLink";
export { cx } from "./primitives/cx";
export * from "./hooks/hooks";
export * from "./motion/presets";
export { watchMarquees, type MarqueeWatch } from "./dom/watchMarquees";
export { dragScroll } from "./dom/dragScroll";
export { releaseImageOnUnmount } from "./dom/releaseImage";
export { TitleMarquee, marqueeDuration } from "./dom/TitleMarquee";
export { CoverArt } from "./art/CoverArt";
export * from "./icons/icons";
export {
  browserStorage,
  readStoredText,
  safeJSONStorage,
  writeStoredText,
  type KeyValueStorage,
} from "./storage/safeStorage";
export { uiTexts } from "./texts";
export { Hint } from "./primitives/Hint";
export * from "./taxonomy/taxonomy";
export { platformIcon } from "./taxonomy/platformIcon";
export { CategoryRibbon, CategoryStrip, CategoryTile, CategorySprite } from "./taxonomy/CategoryRibbon";
export { cartLineOf, isSupporterOffer } from "./cards/cartLine";
export { primaryPill, statusPills, StatusPills, Pill } from "./cards/pills";
export { PriceTag } from "./cards/PriceTag";
export { PlatformChip } from "./cards/PlatformChip";
export { CardCartButton } from "./cards/CardCartButton";
export { ProductCard } from "./cards/ProductCard";
export { PosterCard } from "./cards/PosterCard";
export { bundleDiscount, bundlePercent, bundlePrice, bundleTotals } from "./collections/bundle";
export { CollectionDeck, bundleLine, seatTransform } from "./collections/CollectionDeck";
