/*
 * Answers the library, entitlement, link and file routes from the ownership lists kept by account
 * id in the shared state. The first three go through the sign-in wrapper in add_library_routes;
 * the file route takes no token and relies on the signature in its query. A link is signed when
 * the links are listed and checked when the file is asked for, both through link_signature, so the
 * two sides agree on what is signed. seed_library has to run after the accounts exist and before a
 * link is signed, since it fills the lists and makes the key.
 */
#include "library.hpp"

#include <algorithm>

#include "auth.hpp"
#include "catalog.hpp"
#include "crypto.hpp"
#include "reply.hpp"

namespace mavlet::sandbox {

namespace {

using nlohmann::json;

// The flag alone is not enough: a supporter release without a supporter price stays closed to
// accounts that do not own it. Entitlements and links both ask here, so they give the same
// verdict.
bool open_to_all(const Product& p) {
  return p.supporter_release && p.supporter_price.has_value();
}

std::string link_signature(const State& state, const std::string& product_id,
                           const std::string& file, long long expires) {
  // The newlines keep the fields apart; without them product `ab` with file `c` would sign the
  // same text as `a` with `bc`. The expiry is signed as a number written out again, so `0900` in a
  // query checks like `900`.
  return hmac_sha256_hex(state.library.link_key,
                         product_id + "\n" + file + "\n" + std::to_string(expires));
}

json entitlement_json(const State& state, const Account& account, const Product& p) {
  const Ownership* owned = find_ownership(state, account.id, p.id);
  std::string reason = install_block_reason(p);
  // The right to install and the block reason are kept apart. An owned pack with reason `platform`
  // is not installable, and a pack that is neither owned nor open reports installable false with a
  // null reason.
  bool may_install = owned || open_to_all(p);
  return {{"productId", p.id},
          {"owned", owned != nullptr},
          {"purchasedAt", owned ? json(owned->acquired_at) : json(nullptr)},
          {"installable", may_install && reason.empty()},
          {"installBlockedReason", reason.empty() ? json(nullptr) : json(reason)},
          {"freeInstall", open_to_all(p)}};
}

Response library(const State& state, const Account& account) {
  json items = json::array();
  auto it = state.library.owned.find(account.id);
  if (it != state.library.owned.end()) {
    for (const Ownership& owned : it->second) {
      const Product* p = find_product(state.catalog, owned.product_id);
      // An owned product that the catalog no longer holds is left out rather than failing the
      // whole list.
      if (!p) continue;
      json entry = product_json(state.catalog, *p);
      std::string reason = install_block_reason(*p);
      // The service does not know what is installed on this machine; the launcher does.
      entry["installedVersion"] = nullptr;
      // Everything in this list is owned, so the block reason alone decides.
      entry["installable"] = reason.empty();
      entry["installBlockedReason"] = reason.empty() ? json(nullptr) : json(reason);
      items.push_back(std::move(entry));
    }
  }
  return ok({{"items", std::move(items)}});
}

Response download_links(const State& state, const Account& account, const std::string& id) {
  const Product* p = find_product(state.catalog, id);
  if (!p) return not_found("محصول پیدا نشد.");
  // The block reason plays no part here: a pack blocked for its platform still lists its files to
  // those who may have them.
  if (!find_ownership(state, account.id, p->id) && !open_to_all(*p)) {
    return api_error(403, codes::entitlement_denied,
                     "این فارسی\u200cساز در کتابخانه\u200cی شما نیست.");
  }
  json items = json::array();
  // Nothing to download before the pack exists.
  if (!p->coming_soon && !p->released_at.empty()) {
    long long position = 0;
    for (const DownloadFile& link : p->links) {
      items.push_back({{"id", link.id},
                       {"label", link.label},
                       {"url", signed_file_url(state, p->id, link.file)},
                       {"kind", link.kind},
                       {"sizeBytes", link.size_bytes},
                       {"note", link.note},
                       {"position", position++},
                       {"published", true}});
    }
  }
  return ok({{"items", std::move(items)}});
}

Response file(const State& state, const Request& request, const Params& params) {
  const std::string& product_id = params.at("productId");
  const std::string& name = params.at("file");
  auto expires = query_values(request.query, "expires");
  auto sig = query_values(request.query, "sig");
  const Product* p = find_product(state.catalog, product_id);
  // The name has to equal one in the product's own links. This also means the name put into the
  // Content-Disposition header below is one the catalog holds, not free text from the request.
  bool listed = p && std::any_of(p->links.begin(), p->links.end(),
                                 [&](const DownloadFile& l) { return l.file == name; });
  if (!listed) return not_found("فایل پیدا نشد.");
  // Each value must be given exactly once. At most 12 digits fit easily in a long long, so
  // std::stoll cannot throw; the empty check is needed because all_of accepts an empty string.
  if (expires.size() != 1 || sig.size() != 1 || expires[0].empty() || expires[0].size() > 12 ||
      !std::all_of(expires[0].begin(), expires[0].end(),
                   [](char c) { return c >= '0' && c <= '9'; })) {
    return api_error(403, codes::forbidden, "پیوند دانلود معتبر نیست.");
  }
  long long until = std::stoll(expires[0]);
  // The signature is checked before the expiry, so the message about a link having run out is
  // given just for links this service signed.
  if (!constant_time_equal(sig[0], link_signature(state, product_id, name, until))) {
    return api_error(403, codes::forbidden, "پیوند دانلود معتبر نیست.");
  }
  // The expiry second itself is already too late: a link signed at 1000 expires at 4600, works at
  // 4599 and is refused at 4600.
  if (until <= now_seconds(state)) {
    return api_error(403, codes::forbidden, "مهلت این پیوند دانلود به پایان رسیده است.");
  }
  Response response;
  response.headers = {{"Content-Type", "application/octet-stream"},
                      {"Content-Disposition", "attachment; filename=\"" + name + "\""},
                      {"X-Content-Type-Options", "nosniff"}};
  response.body = "Mavlet sandbox placeholder for " + product_id + "/" + name + "\n";
  return response;
}

}  // namespace

void seed_library(LibraryState& library, const AuthState& auth) {
  // A fresh key on each call, so links signed before a reseed no longer verify.
  library.link_key = random_token("", 32);
  for (const auto& [id, account] : auth.accounts) {
    // Indexing creates the entry, so accounts that own nothing get an empty list too.
    auto& owned = library.owned[id];
    if (account.email == kDemoEmail) {
      owned = {{"demo-game", "2024-03-20T14:05:00Z"},
               {"misty-city", "2024-01-02T18:40:00Z"},
               {"mountain-explorers", "2024-06-01T09:15:00Z"},
               {"gate-defence", "2022-01-10T12:00:00Z"},
               {"survival-isle", "2025-05-01T20:30:00Z"}};
    } else if (account.email == kMfaEmail) {
      owned = {{"demo-game", "2024-04-11T10:00:00Z"}};
    }
  }
}

// Returns a pointer into the account's list, valid until that list changes, or null when the
// account has no entry or does not own the product.
const Ownership* find_ownership(const State& state, const std::string& account_id,
                                const std::string& product_id) {
  auto it = state.library.owned.find(account_id);
  if (it == state.library.owned.end()) return nullptr;
  for (const Ownership& owned : it->second) {
    if (owned.product_id == product_id) return &owned;
  }
  return nullptr;
}

std::string signed_file_url(const State& state, const std::string& product_id,
                            const std::string& file) {
  // Uses the service's own clock, the same one file() compares with, so moving that clock ages the
  // links.
  long long expires = now_seconds(state) + kLinkTtl;
  return state.base_url + "/files/" + product_id + "/" + file +
         "?expires=" + std::to_string(expires) +
         "&sig=" + link_signature(state, product_id, file, expires);
}

void add_library_routes(Router& router, State& state) {
  // Wraps a handler so that it runs with the authenticated account; a failed sign-in returns its
  // own error response and the handler is not called. The state is captured by reference and must
  // outlive the router.
  auto signed_in = [&state](auto handler) {
    return [&state, handler](const Request& request, const Params& params) -> Response {
      auto account = authenticate(state, request);
      if (!account) return account.error();
      return handler(params, **account);
    };
  };
  add_route(router, "GET", "/api/v1/library",
            signed_in([&state](const Params&, const Account& a) { return library(state, a); }));
  add_route(router, "GET", "/api/v1/entitlements/{productId}",
            signed_in([&state](const Params& params, const Account& a) {
              const Product* p = find_product(state.catalog, params.at("productId"));
              if (!p) return not_found("محصول پیدا نشد.");
              return ok(entitlement_json(state, a, *p));
            }));
  add_route(router, "GET", "/api/v1/downloads/{productId}/links",
            signed_in([&state](const Params& params, const Account& a) {
              return download_links(state, a, params.at("productId"));
            }));
  add_route(router, "GET", "/files/{productId}/{file}",
            [&state](const Request& request, const Params& params) {
              return file(state, request, params);
            });
}

}  // namespace mavlet::sandbox
