import type { RouteBuilders } from "@mavlet/ui";
import type { AreaRoute } from "../frame/areaRoute";
import { ProductScreen } from "./ProductScreen";

export const productLinks = {
  product: (p) => `/store/${p.id}`,
} satisfies Partial<RouteBuilders>;

export const productRoutes: AreaRoute[] = [{ path: "store/:productId", element: <ProductScreen /> }];
