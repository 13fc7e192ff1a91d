import { z } from "zod/mini";
import { Product } from "./catalog";
import { Image, int, itemsOf, loosePage, num } from "./shared";

export const FavoriteProduct = z.extend(Product, { favoritedAt: z.string() });
export type FavoriteProduct = z.infer<typeof FavoriteProduct>;

export const FavoriteState = z.object({ productId: z.string(), favorited: z.boolean() });
export type FavoriteState = z.infer<typeof FavoriteState>;

export const Comment = z.object({
  id: z.string(),
  productId: z.string(),
  authorName: z.string(),
  isAdmin: z.boolean(),
  isBuyer: z.boolean(),
  isMine: z.boolean(),
  pinned: z.boolean(),
  spoiler: z.boolean(),
  pending: z.boolean(),
  body: z.string(),
  replyToId: z.nullable(z.string()),
  replyToName: z.nullable(z.string()),
  rating: z.nullable(z.int().check(z.gte(1), z.lte(5))),
  createdAt: z.string(),
});
export type Comment = z.infer<typeof Comment>;

export const TopComment = z.extend(Comment, { replyCount: num() });
export type TopComment = z.infer<typeof TopComment>;

export const CommentPage = loosePage(TopComment);
export type CommentPage = z.infer<typeof CommentPage>;
export const ReplyPage = loosePage(Comment);
export type ReplyPage = z.infer<typeof ReplyPage>;

export const Faq = z.object({
  id: z.string(),
  scope: z.enum(["platform", "game"]),
  question: z.string(),
  answerMd: z.string(),
  position: num(),
  updatedAt: z.string(),
});
export type Faq = z.infer<typeof Faq>;
export const FaqList = itemsOf(Faq);
export type FaqList = z.infer<typeof FaqList>;

export const PollRound = z.object({
  id: z.string(),
  title: z.string(),
  description: z.optional(z.string()),
  status: z.enum(["draft", "open", "closed"]),
  closesAt: z.optional(z.string()),
  openedAt: z.optional(z.string()),
  closedAt: z.optional(z.string()),
  entryCount: int(),
  voteCount: int(),
  voterCount: int(),
  createdAt: z.string(),
});
export type PollRound = z.infer<typeof PollRound>;
export const PollRoundList = itemsOf(PollRound);
export type PollRoundList = z.infer<typeof PollRoundList>;

export const Ballot = z.object({
  eligible: z.boolean(),
  purchasedCount: int(),
  votes: int(),
  used: int(),
  remaining: int(),
  base: int(),
  step: z._default(int(), 1),
  canVote: z.boolean(),
});
export type Ballot = z.infer<typeof Ballot>;

export const PollTitle = z.object({
  id: z.string(),
  name: z.string(),
  summary: z.optional(z.string()),
  releaseYear: z.optional(int()),
  platforms: z.array(z.string()),
  igdbUrl: z.optional(z.string()),
  cover: z.nullable(Image),
  active: z.boolean(),
  votedByMe: z.boolean(),
  votedAt: z.optional(z.string()),
});
export type PollTitle = z.infer<typeof PollTitle>;

export const PollPage = z.object({
  round: z.nullable(PollRound),
  ballot: Ballot,
  items: z.array(PollTitle),
  total: int(),
  page: int(),
  pageSize: int(),
  myVotes: z.array(z.string()),
  topSize: z._default(int(), 50),
  sort: z._default(z.enum(["random", "name", "year"]), "random"),
  seed: z.optional(z.string()),
});
export type PollPage = z.infer<typeof PollPage>;

export const VoteResult = z.object({
  item: z.optional(PollTitle),
  titleId: z.string(),
  voted: z.boolean(),
  ballot: Ballot,
});
export type VoteResult = z.infer<typeof VoteResult>;
