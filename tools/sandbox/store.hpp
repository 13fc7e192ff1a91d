#pragma once
// Store and wallet: /orders/discount/preview, /orders, /entitlements/{productId}/claim, /wallet,
// /wallet/transactions, /wallet/transactions/{txnId}, /wallet/payment-code, /wallet/donate.
//
// Orders are paid from the wallet at once. An order's idempotency key makes a repeated request
// (a resend after a lost reply or a token refresh) answer with the same order instead of charging
// twice; the same key with another request is refused. Demo discount codes: "MAVLET20" (20
// percent) and "WELCOME50K" (50,000 toman off).

#include "router.hpp"
#include "state.hpp"

namespace mavlet::sandbox {

inline constexpr long long kWalletPageSize = 10;
inline constexpr long long kMinDonation = 10000;

void add_store_routes(Router& router, State& state);

}  // namespace mavlet::sandbox
