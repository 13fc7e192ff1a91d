import { BrowserRouter, useRoutes } from "react-router";
import { AppLayout } from "./AppLayout";
import { areaRoutes } from "./routes";
import { NotFoundScreen } from "./ScreenFault";

export const appRoutes = [
  {
    path: "/",
    element: <AppLayout />,
    children: [
      ...areaRoutes.map(({ path, element }) => (path ? { path, element } : { index: true, element })),
      { path: "*", element: <NotFoundScreen /> },
    ],
  },
];

// The entry page's own file name is no address of the interface; a window or an old link that opens
// it gets the home screen, as the origin's root does.
if (window.location.pathname === "/index.html") {
  window.history.replaceState(window.history.state, "", `/${window.location.search}${window.location.hash}`);
}

function AppRoutes() {
  return useRoutes(appRoutes);
}

/**
 * The interface's browser-history router. The screens use routes, links, the location and the
 * search parameters only, so it is the plain router: the data router's loaders, actions and error
 * pages would add a tenth of the script for nothing the interface does.
 */
export const appRouter = (
  <BrowserRouter>
    <AppRoutes />
  </BrowserRouter>
);
