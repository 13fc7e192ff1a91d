#!/usr/bin/env bash
# Community against the local service: comments, replies and ratings with the service's rules,
# a localisation poll with votes cast and retracted, favourites and product FAQs.
set -euo pipefail
source "$(dirname "$0")/lib.sh" "$1"

start_sandbox
start_invoke

send 'auth_login {"args":{"email":"demo@example.com","password":"demo-pass"}}'
expect '"status":"authenticated"'
send 'api_get_comments {"productId":"demo-game","page":1,"pageSize":10}'
expect '"pinned":true'
expect '"replyCount":2'
top=$(grep -o '"id":"cmt_[0-9]*","isAdmin":false,[^}]*"replyCount":2' <<<"$answer" | cut -d'"' -f4)
[[ -n $top ]] || fail "no comment with two replies in: $answer"
send "api_get_comment_replies {\"commentId\":\"$top\",\"page\":1,\"pageSize\":10}"
expect '"total":2'
send 'api_get_comments {"productId":"demo-game","page":0,"pageSize":10}'
expect '"err":{"code":"VALIDATION_FAILED"'
send 'api_add_comment {"productId":"demo-game","body":"  ترجمه عالی است ","spoiler":false,"rating":5}'
expect '"body":"ترجمه عالی است"'
expect '"isMine":true'
mine=$(grep -o '"id":"cmt_[0-9]*"' <<<"$answer" | cut -d'"' -f4)
send 'api_add_comment {"productId":"demo-game","body":"باز هم","spoiler":false,"rating":4}'
expect '"err":{"code":"ALREADY_RATED"'
send 'api_add_comment {"productId":"star-fleet","body":"نخریده‌ام","spoiler":false,"rating":3}'
expect '"err":{"code":"FORBIDDEN"'
send "api_add_comment {\"productId\":\"demo-game\",\"body\":\"پاسخ\",\"spoiler\":true,\"replyTo\":\"$top\"}"
expect "\"replyToId\":\"$top\""
expect '"spoiler":true'
send "api_delete_comment {\"commentId\":\"$top\"}"
expect '"err":{"code":"FORBIDDEN"'
send "api_delete_comment {\"commentId\":\"$mine\"}"
expect "\"ok\":{\"deleted\":true,\"id\":\"$mine\"}"

send 'api_get_poll_rounds'
expect '"status":"open"'
send 'api_get_poll {}'
expect '"myVotes":["pt-ember"]'
expect '"pageSize":24'
send 'api_get_poll {"query":"lantern","sort":"name"}'
expect '"total":1'
send 'api_get_poll {"sort":"shuffled"}'
expect '"err":{"code":"VALIDATION_FAILED"'
send 'api_cast_poll_vote {"titleId":"pt-lantern"}'
expect '"titleId":"pt-lantern","voted":true'
send 'api_get_poll {"mine":true}'
expect '"total":2'
send 'api_retract_poll_vote {"titleId":"pt-lantern"}'
expect '"voted":false'
send 'api_cast_poll_vote {"titleId":"pt-missing"}'
expect '"err":{"code":"NOT_FOUND"'

send 'api_get_favorites'
expect '"favoritedAt":'
send 'api_set_favorite {"productId":"demo-game","favorited":true}'
expect '"ok":{"favorited":true,"productId":"demo-game"}'
send 'api_get_favorites'
expect '"id":"demo-game"'
send 'api_set_favorite {"productId":"demo-game","favorited":false}'
expect '"ok":{"favorited":false,"productId":"demo-game"}'
send 'api_set_favorite {"productId":"no/such product","favorited":true}'
expect '"err":{"code":"NOT_FOUND"'
send 'api_get_product_faqs {"productId":"demo-game"}'
expect '"scope":"game"'
expect '"scope":"platform"'

stop_invoke
echo "community road: ok"
