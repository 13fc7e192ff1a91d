import { createBrowserRouter } from "react-router";
import { AppLayout } from "./AppLayout";
import { areaRoutes } from "./routes";

export const appRoutes = [
  {
    path: "/",
    element: <AppLayout />,
    children: areaRoutes.map(({ path, element }) => (path ? { path, element } : { index: true, element })),
  },
];

export const appRouter = createBrowserRouter(appRoutes);
