#pragma once
// Store and wallet commands: discount preview, purchase, free claim, the wallet, its
// transactions, the payment code for a top-up and donations. The core computes no price and
// keeps no cart; every amount and refusal is the service's.

#include "lib/command.hpp"

namespace mavlet {

CommandReply api_preview_discount(CommandCall& call);
CommandReply api_purchase(CommandCall& call);
CommandReply api_claim_free(CommandCall& call);

CommandReply api_get_wallet(CommandCall& call);
CommandReply api_get_wallet_transactions(CommandCall& call);
CommandReply api_get_wallet_transaction(CommandCall& call);
CommandReply api_get_payment_code(CommandCall& call);
CommandReply api_donate(CommandCall& call);

}  // namespace mavlet
