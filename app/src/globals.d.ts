/** The service's public web site, fixed when the interface is built. */
declare const __MAVLET_SITE_ORIGIN__: string;
