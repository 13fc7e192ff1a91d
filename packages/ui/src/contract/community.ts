import { z } from "zod";
import { Product } from "./catalog";
import { Image, int, itemsOf, loosePage, num } from "./shared";

export const FavoriteProduct = Product.extend({ favoritedAt: z.string() });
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
  replyToId: z.string().nullable(),
  replyToName: z.string().nullable(),
  rating: z.number().int().min(1).max(5).nullable(),
  createdAt: z.string(),
});
export type Comment = z.infer<typeof Comment>;

export const TopComment = Comment.extend({ replyCount: num() });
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
  description: z.string().optional(),
  status: z.enum(["draft", "open", "closed"]),
  closesAt: z.string().optional(),
  openedAt: z.string().optional(),
  closedAt: z.string().optional(),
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
  step: int().default(1),
  canVote: z.boolean(),
});
export type Ballot = z.infer<typeof Ballot>;

export const PollTitle = z.object({
  id: z.string(),
  name: z.string(),
  summary: z.string().optional(),
  releaseYear: int().optional(),
  platforms: z.array(z.string()),
  igdbUrl: z.string().optional(),
  cover: Image.nullable(),
  active: z.boolean(),
  votedByMe: z.boolean(),
  votedAt: z.string().optional(),
});
export type PollTitle = z.infer<typeof PollTitle>;

export const PollPage = z.object({
  round: PollRound.nullable(),
  ballot: Ballot,
  items: z.array(PollTitle),
  total: int(),
  page: int(),
  pageSize: int(),
  myVotes: z.array(z.string()),
  topSize: int().default(50),
  sort: z.enum(["random", "name", "year"]).default("random"),
  seed: z.string().optional(),
});
export type PollPage = z.infer<typeof PollPage>;

export const VoteResult = z.object({
  item: PollTitle.optional(),
  titleId: z.string(),
  voted: z.boolean(),
  ballot: Ballot,
});
export type VoteResult = z.infer<typeof VoteResult>;
