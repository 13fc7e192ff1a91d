import {
  Comment,
  CommentPage,
  Entitlement,
  EntitlementDetail,
  FaqList,
  FavoriteProduct,
  FavoriteState,
  ProductDetail,
  ReplyPage,
} from "@mavlet/ui/contract";
import { checkedItems, command, nothing, orNull } from "../core/command";

/** One product: its page, ownership, FAQs, favourites and comments. */
export const productApi = {
  getProduct: command("api_get_product", ProductDetail, (productId: string) => ({ productId })),
  getEntitlement: command("api_get_entitlement", EntitlementDetail, (productId: string) => ({ productId })),
  claimFree: command("api_claim_free", Entitlement, (productId: string) => ({ productId })),
  getProductFaqs: command("api_get_product_faqs", FaqList, (productId: string) => ({ productId })),
  getFavorites: command("api_get_favorites", checkedItems("favorites", FavoriteProduct)),
  setFavorite: command("api_set_favorite", FavoriteState, (productId: string, favorited: boolean) => ({
    productId,
    favorited,
  })),
  getComments: command(
    "api_get_comments",
    CommentPage,
    (productId: string, page: number, pageSize: number) => ({
      productId,
      page,
      pageSize,
    }),
  ),
  getCommentReplies: command(
    "api_get_comment_replies",
    ReplyPage,
    (commentId: string, page: number, pageSize: number) => ({ commentId, page, pageSize }),
  ),
  addComment: command(
    "api_add_comment",
    Comment,
    (productId: string, body: string, spoiler: boolean, replyTo?: string | null, rating?: number | null) => ({
      productId,
      body,
      spoiler,
      replyTo: orNull(replyTo),
      rating: orNull(rating),
    }),
  ),
  deleteComment: command("api_delete_comment", nothing, (commentId: string) => ({ commentId })),
};
