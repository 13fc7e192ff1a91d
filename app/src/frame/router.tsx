import { createBrowserRouter } from "react-router";
import { AnnouncementScreen, AnnouncementsScreen } from "../announcements/screens";
import { HomeScreen } from "../home/HomeScreen";
import { DownloadsScreen, LibraryScreen } from "../library/screens";
import { PollScreen } from "../poll/PollScreen";
import { ProductScreen } from "../product/ProductScreen";
import { AboutScreen, FavoritesScreen, SettingsScreen, TermsScreen } from "../settings/screens";
import { BrowseScreen, SearchScreen, StoreScreen, TimelineScreen } from "../store/screens";
import { NewTicketScreen, SupportScreen, TicketScreen } from "../support/screens";
import { WalletScreen } from "../wallet/WalletScreen";
import { AppLayout } from "./AppLayout";

/** Every address of the interface; the fixed "store/…" paths rank above "store/:productId". */
export const appRoutes = [
  {
    path: "/",
    element: <AppLayout />,
    children: [
      { index: true, element: <HomeScreen /> },
      { path: "store", element: <StoreScreen /> },
      { path: "store/browse", element: <BrowseScreen /> },
      { path: "store/search", element: <SearchScreen /> },
      { path: "store/timeline", element: <TimelineScreen /> },
      { path: "store/:productId", element: <ProductScreen /> },
      { path: "library", element: <LibraryScreen /> },
      { path: "favorites", element: <FavoritesScreen /> },
      { path: "wallet", element: <WalletScreen /> },
      { path: "poll", element: <PollScreen /> },
      { path: "downloads", element: <DownloadsScreen /> },
      { path: "support", element: <SupportScreen /> },
      { path: "support/new", element: <NewTicketScreen /> },
      { path: "support/:ticketId", element: <TicketScreen /> },
      { path: "settings", element: <SettingsScreen /> },
      { path: "about", element: <AboutScreen /> },
      { path: "terms", element: <TermsScreen /> },
      { path: "announcements", element: <AnnouncementsScreen /> },
      { path: "announcements/:announcementId", element: <AnnouncementScreen /> },
    ],
  },
];

// The entry page's own file name is no address of the interface; a window or an old link that opens
// it gets the home screen, as the origin's root does.
if (window.location.pathname === "/index.html") {
  window.history.replaceState(window.history.state, "", `/${window.location.search}${window.location.hash}`);
}

export const appRouter = createBrowserRouter(appRoutes);
