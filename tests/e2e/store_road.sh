#!/usr/bin/env bash
# Store and wallet against the local service: the wallet and its pages, a discount preview, a
# purchase whose token expired on the way (refreshed and resent with the same idempotency key:
# one order, one charge), the service's refusals, a free claim and a donation.
set -euo pipefail
source "$(dirname "$0")/lib.sh" "$1"

start_sandbox
start_invoke

send 'auth_login {"args":{"email":"demo@example.com","password":"demo-pass"}}'
expect '"status":"authenticated"'
send 'api_get_wallet'
expect '"balance":{"amount":445000,"currency":"IRT"}'
send 'api_get_wallet_transactions'
expect '"page":1,"pageSize":10,"total":12'
send 'api_get_wallet_transactions {"page":2}'
expect '"id":"txn_1"'
send 'api_get_wallet_transactions {"page":0}'
expect '"err":{"code":"VALIDATION_FAILED"'
send 'api_get_wallet_transaction {"txnId":"txn_3"}'
expect '"order":null'
send 'api_get_wallet_transaction {"txnId":"txn_4"}'
expect '"order":{"amount":{"amount":149000,"currency":"IRT"}'
send 'api_get_wallet_transaction {"txnId":"txn_x"}'
expect '"err":{"code":"NOT_FOUND"'
send 'api_get_payment_code'
expect '"ok":{"code":"MVL-'

send 'api_preview_discount {"productIds":["star-fleet"],"code":"MAVLET20"}'
expect '"payable":{"amount":144000,"currency":"IRT"}'
send 'api_preview_discount {"productIds":["star-fleet"],"code":"  "}'
expect '"err":{"code":"VALIDATION_FAILED"'

# The access token expires before the purchase: refresh, resend, one order.
control POST /_sandbox/clock '{"advanceSeconds":100000}' >/dev/null
control DELETE /_sandbox/requests >/dev/null
send 'api_purchase {"productIds":["star-fleet"],"idempotencyKey":"order-1","discountCode":" MAVLET20 "}'
expect '"walletBalance":{"amount":301000,"currency":"IRT"}'
requests=$(control GET /_sandbox/requests)
[[ $(grep -o '"/api/v1/orders"' <<<"$requests" | wc -l) == 2 ]] || fail "not one resend: $requests"
[[ $requests == *'/api/v1/auth/refresh'* ]] || fail "no refresh: $requests"
send 'api_purchase {"productIds":["star-fleet"],"idempotencyKey":"order-1","discountCode":" MAVLET20 "}'
expect '"walletBalance":{"amount":301000,"currency":"IRT"}'
send 'api_get_wallet_transactions'
expect '"total":13'
send 'api_purchase {"productIds":["star-fleet"],"idempotencyKey":"order-2","discountCode":"\u3000"}'
expect '"err":{"code":"ALREADY_OWNED"'
send 'api_purchase {"productIds":["epic-of-pars","endless-nights"],"idempotencyKey":"order-3"}'
expect '"err":{"code":"INSUFFICIENT_FUNDS"'
send 'api_purchase {"productIds":["desert-shadows"],"idempotencyKey":"order-1"}'
expect '"err":{"code":"VALIDATION_FAILED"'
send 'api_get_entitlement {"productId":"star-fleet"}'
expect '"owned":true'

send 'api_claim_free {"productId":"tehran-noir"}'
expect '"ok":{"owned":true,"productId":"tehran-noir"'
send 'api_claim_free {"productId":"tehran-noir"}'
expect '"err":{"code":"ALREADY_OWNED"'
send 'api_claim_free {"productId":"desert-shadows"}'
expect '"err":{"code":"FORBIDDEN"'

send 'api_donate {"amount":20000}'
expect '"balance":{"amount":281000,"currency":"IRT"}'
expect '"reason":"donation"'
send 'api_donate {"amount":-5}'
expect '"err":{"code":"VALIDATION_FAILED"'
send 'api_donate {"amount":500000}'
expect '"err":{"code":"INSUFFICIENT_FUNDS"'

stop_invoke
echo "store road: ok"
