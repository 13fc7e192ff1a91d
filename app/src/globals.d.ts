/** The service's public web site, fixed when the interface is built. */
declare const __MAVLET_SITE_ORIGIN__: string;
/** The outside donation service through which a wallet is topped up, fixed when the interface is built. */
declare const __MAVLET_DONATION_ORIGIN__: string;
