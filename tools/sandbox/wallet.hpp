#pragma once
// The wallet: /wallet, /wallet/transactions, /wallet/transactions/{txnId}, /wallet/payment-code
// and /wallet/donate, and the test control /_sandbox/wallet/topup, which credits a wallet as the
// outside payment page does once a top-up is paid.
//
// A purchase's transaction names its order (and a refund the order it refunds), so that the
// transaction's detail carries the order.

#include <optional>
#include <string>

#include "router.hpp"
#include "state.hpp"

namespace mavlet::sandbox {

inline constexpr long long kWalletPageSize = 10;
// The smallest donation, and the step of every donation: whole thousands keep the balance round.
inline constexpr long long kDonationStep = 1000;

Wallet& wallet_of(State& state, const Account& account);

// Books `amount` on `wallet` (added for "credit", taken for "debit") and returns the transaction.
WalletTransactionRecord& record_transaction(State& state, Wallet& wallet, const std::string& type,
                                            const std::string& reason, long long amount,
                                            std::optional<std::string> ref, std::string note);

void add_wallet_routes(Router& router, State& state);

}  // namespace mavlet::sandbox
