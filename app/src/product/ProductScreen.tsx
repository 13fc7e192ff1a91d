import { useParams } from "react-router";
import { ScreenPlaceholder } from "../frame/ScreenPlaceholder";
import { productTexts } from "./texts";

export function ProductScreen() {
  const { productId } = useParams();
  return <ScreenPlaceholder screen="ProductScreen" title={productTexts.title} detail={productId} />;
}
