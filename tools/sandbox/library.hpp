#pragma once
// What an account owns: /library, /entitlements/{productId}, /downloads/{productId}/links, and
// the files those links point to under /files/{productId}/{file}.
//
// A supporter release is free to install for everyone, so its links are open to every signed-in
// account; every other product's links only to its owners. The links carry an expiry and an
// HMAC signature made with a key of this run, as a download host's links do, so a link is not a
// bearer of access forever and cannot be forged for another product.

#include <string>

#include "router.hpp"
#include "state.hpp"

namespace mavlet::sandbox {

inline constexpr long long kLinkTtl = 3600;

// Demo ownership: the demo account owns `demo-game` and a few others (one of each install
// situation); the second-factor account owns `demo-game`.
void seed_library(LibraryState& library, const AuthState& auth);

const Ownership* find_ownership(const State& state, const std::string& account_id,
                                const std::string& product_id);

// The signed address of one file of a product's links.
std::string signed_file_url(const State& state, const std::string& product_id,
                            const std::string& file);

void add_library_routes(Router& router, State& state);

}  // namespace mavlet::sandbox
