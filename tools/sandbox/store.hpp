#pragma once
// Store: /orders/discount/preview, /orders and /entitlements/{productId}/claim. The wallet that
// pays for orders is in wallet.hpp.
//
// Orders are paid from the wallet at once. An order's idempotency key makes a repeated request
// (a resend after a lost reply or a token refresh) answer with the same order instead of charging
// twice; the same key with another request is refused. Demo discount codes: "MAVLET20" (20
// percent) and "WELCOME50K" (50,000 toman off).

#include <nlohmann/json.hpp>

#include "router.hpp"
#include "state.hpp"

namespace mavlet::sandbox {

// The contract's `Order`.
nlohmann::json order_json(const State& state, const OrderRecord& order);

void add_store_routes(Router& router, State& state);

}  // namespace mavlet::sandbox
