#!/usr/bin/env bash
# The first half of the main road against the local service: sign in (also with a second factor),
# read the catalogue, a product, the library and the feeds, live through an expired access token,
# sign out.
set -euo pipefail
source "$(dirname "$0")/lib.sh" "$1"

start_sandbox
start_invoke

send 'auth_current_user'
expect '"ok":null'
send 'auth_login {"args":{"email":"  demo@example.com ","password":"wrong"}}'
expect '"err":{"code":"AUTH_INVALID"'
send 'auth_login {"args":{"email":"  demo@example.com ","password":"demo-pass"}}'
expect '"ok":{"status":"authenticated","user":{"id":'
expect '"email":"demo@example.com","emailVerified":true}}'
send 'auth_current_user'
expect '"email":"demo@example.com"'
send 'api_get_catalog {"query":{"search":"","page":1,"pageSize":5}}'
expect '"ok":{"items":['
send 'api_get_catalog_facets {"query":{}}'
expect '"ok":{'
send 'api_get_timeline {"query":{}}'
expect '"ok":{'
send 'api_get_product {"productId":"demo-game"}'
expect '"id":"demo-game"'
send 'api_get_product {"productId":"no-such-product"}'
expect '"err":"upstream error: product failed: 404 Not Found"'
send 'api_get_library'
expect '"demo-game"'
send 'api_get_entitlement {"productId":"demo-game"}'
expect '"ok":{'
send 'api_get_download_links {"productId":"demo-game"}'
expect '"ok":'
for feed in api_get_collections api_get_hero_slides api_get_genres api_get_install_terms \
  api_get_about_page api_get_install_guides api_get_announcements; do
  send "$feed"
  expect '"ok":'
done

# An access token that expired on the service: the road refreshes the pair and resends once.
control POST /_sandbox/clock '{"advanceSeconds":100000}' >/dev/null
control DELETE /_sandbox/requests >/dev/null
send 'api_get_library'
expect '"demo-game"'
requests=$(control GET /_sandbox/requests)
[[ $requests == *'/api/v1/auth/refresh'* ]] || fail "no refresh happened: $requests"

# Sign-out while a refresh is on the wire: once the sign-out has answered, neither token comes back
# and nobody is signed in without asking the service.
control POST /_sandbox/clock '{"advanceSeconds":100000}' >/dev/null
control PUT /_sandbox/gates/refresh '{"closed":true}' >/dev/null
send_nowait '&api_get_library'
held=
for _ in $(seq 200); do
  [[ $(control GET /_sandbox/gates/refresh) == *'"waiting":1'* ]] && held=1 && break
  sleep 0.05
done
[[ -n $held ]] || fail "the refresh never reached the gate"
send 'auth_logout'
expect '"command":"auth_logout","ok":null'
control PUT /_sandbox/gates/refresh '{"closed":false}' >/dev/null
read_answer
expect '"command":"api_get_library","err":"not authenticated"'
control DELETE /_sandbox/requests >/dev/null
send 'auth_current_user'
expect '"ok":null'
[[ $(control GET /_sandbox/requests) != *'/api/v1/'* ]] || fail "a request after sign-out"

send 'auth_login {"args":{"email":"demo@example.com","password":"demo-pass"}}'
expect '"status":"authenticated"'
send 'auth_update_profile {"displayName":"  نام تازه "}'
expect '"displayName":"نام تازه"'
send 'auth_logout'
expect '"ok":null'
send 'auth_current_user'
expect '"ok":null'

# A second factor: the challenge token comes back to the caller, the code completes the sign-in.
send 'auth_login {"args":{"email":"mfa@example.com","password":"demo-pass"}}'
expect '"status":"mfaRequired","mfaToken":"'
token=$(sed -n 's/.*"mfaToken":"\([^"]*\)".*/\1/p' <<<"$answer")
send "auth_login_totp {\"args\":{\"mfaToken\":\"$token\",\"code\":\" 123456 \"}}"
expect '"email":"mfa@example.com"'
send 'auth_current_user'
expect '"email":"mfa@example.com"'

stop_invoke
echo "account road: ok"
