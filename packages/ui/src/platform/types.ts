import type { ComponentType, ReactNode, RefObject } from "react";
import type { Image } from "../contract/shared";

/**
 * What a host (the launcher) must supply so the shared components can link, navigate, open outside
 * addresses and fill the cart without knowing which router or store it uses.
 */
export interface PlatformLinkProps {
  to: string;
  replace?: boolean;
  className?: string;
  children?: ReactNode;
  title?: string;
  "aria-label"?: string;
  "aria-current"?: "page" | undefined;
  onClick?: (event: React.MouseEvent<HTMLAnchorElement>) => void;
  style?: React.CSSProperties;
}

export interface NavigateOptions {
  replace?: boolean;
}

/** A screen rectangle from which the fly-to-cart animation starts. */
export interface OriginRect {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** One cart line as a card, a bundle or the product page hands it to the cart (quantity 1). */
export interface CartItemInput {
  productId: string;
  slug: string;
  title: string;
  titleEn: string;
  coverColor: string;
  image: Image | null;
  /** Whole toman for one unit: the supporter price on a supporter line. */
  price: number;
  supporter: boolean;
}

export interface AddToCartOptions {
  message?: string;
  origin?: OriginRect;
  color?: string;
}

export interface ProductRef {
  id: string;
}

export interface RouteBuilders {
  storeHome: () => string;
  product: (product: ProductRef) => string;
  browseTerm: (kind: string, value: string) => string;
  explore: (genre?: string | null) => string;
  search: (q?: string | null) => string;
  timeline: () => string;
  library: () => string;
}

export interface Platform {
  kind: "desktop" | "web";
  Link: ComponentType<PlatformLinkProps>;
  navigate: (to: string, options?: NavigateOptions) => void;
  openExternal: (url: string) => void;
  addToCart: (items: CartItemInput[], options?: AddToCartOptions) => void;
  purchaseForms: null;
  routes: RouteBuilders;
  scrollContainer: RefObject<HTMLElement | null> | null;
  motion: "full" | "css" | "none";
}
