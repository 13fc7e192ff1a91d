#pragma once
// What the users of the local service do during a run: support tickets and their attachments,
// comments, favourites, poll votes, orders and wallets. Part of `State`, so guarded by the same
// mutex and lost at exit like the rest.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace mavlet::sandbox {

struct AttachmentRecord {
  std::string id;
  std::string owner;      // account id of the uploader
  std::string ticket_id;  // "" until the attachment is sent with a message (or bound at upload)
  bool sent = false;      // part of a message: no longer deletable
  std::string kind;       // "image", "text", "archive"
  std::string filename;
  std::string content_type;
  std::string bytes;
  std::optional<int> width;  // of a PNG, read from its header
  std::optional<int> height;
  std::string created_at;
};

struct TicketMessageRecord {
  std::string id;
  std::string author_role;  // "user", "admin", "system"
  std::string author_name;
  std::string body;
  std::vector<std::string> attachment_ids;
  std::string created_at;
};

struct TicketRecord {
  std::string id;
  long long number = 0;
  std::string owner;
  std::string topic_id;
  std::string subject;
  std::string status = "open";  // "open", "pending", "solved", "closed"
  std::string priority = "normal";
  std::optional<std::string> product_id;
  std::optional<std::string> order_id;
  nlohmann::json diagnostics = nlohmann::json::object();
  std::vector<TicketMessageRecord> messages;
  bool unread = false;  // an answer of the support team the user has not read
  std::string created_at;
};

struct SupportState {
  std::map<std::string, TicketRecord> tickets;  // by id
  std::map<std::string, AttachmentRecord> attachments;
  long long next_ticket = 1041;
  long long next_id = 1;
};

struct CommentRecord {
  std::string id;
  std::string product_id;
  std::string author_id;  // "" for the demo community's own authors
  std::string author_name;
  bool is_admin = false;
  bool is_buyer = false;
  bool pinned = false;
  bool spoiler = false;
  std::string body;
  std::string reply_to_id;  // "" for a top-level comment
  std::optional<int> rating;
  std::string created_at;
};

struct CommunityState {
  std::vector<CommentRecord> comments;  // oldest first
  // account id -> product id -> when it was marked
  std::map<std::string, std::map<std::string, std::string>> favorites;
  long long next_id = 1;
};

struct PollState {
  // account id -> poll title id -> when the vote was cast (the open round only: a closed round's
  // choices are fixed demo data)
  std::map<std::string, std::map<std::string, std::string>> votes;
  long long opened_at = 0;  // the open round's times, seconds on the service's clock, set at start
  long long closes_at = 0;
};

struct OrderLine {
  std::string product_id;
  long long amount = 0;
};

struct OrderRecord {
  std::string id;
  std::string owner;
  std::string idempotency_key;
  nlohmann::json request;  // the body it was placed with, to tell a replay from a reuse
  std::vector<OrderLine> lines;
  long long amount = 0;
  std::optional<std::string> discount_code;
  std::string created_at;
  std::string status = "paid";             // "paid" or "refunded"
  std::optional<std::string> refunded_at;  // of a refunded order; the access stays
};

struct WalletTransactionRecord {
  std::string id;
  std::string type;    // "credit", "debit"
  std::string reason;  // "topup", "purchase", "migration", "refund", "adjustment", "donation"
  long long amount = 0;
  std::optional<std::string> ref_id;  // the order of a purchase
  std::string note;
  long long balance_after = 0;
  std::string created_at;
};

struct Wallet {
  long long balance = 0;
  std::vector<WalletTransactionRecord> transactions;  // oldest first
  std::string updated_at;
};

struct StoreState {
  std::map<std::string, Wallet> wallets;      // by account id
  std::map<std::string, OrderRecord> orders;  // by id
  long long next_id = 1;
};

struct ActivityState {
  SupportState support;
  CommunityState community;
  PollState poll;
  StoreState store;
};

}  // namespace mavlet::sandbox
