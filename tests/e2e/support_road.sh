#!/usr/bin/env bash
# Support against the local service: topics and unread count, a ticket's conversation, an
# attachment picked, uploaded, shown, sent with a new ticket and saved over an older file, the
# state actions, and the service's refusals reaching the caller.
set -euo pipefail
source "$(dirname "$0")/lib.sh" "$1"

# A small PNG (its header says 3 by 2 pixels) for the file dialog to pick.
printf '\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x00\x03\x00\x00\x00\x02\x08\x06\x00\x00\x00' \
  >"$work/shot.png"
mkdir "$work/saved"
echo "an older and much longer file that the saved attachment replaces" >"$work/saved/copy.png"

start_sandbox
start_invoke --pick-file "$work/shot.png" --save-file "$work/saved/copy.png"

send 'api_support_topics'
expect '"err":"not authenticated"'
send 'auth_login {"args":{"email":"demo@example.com","password":"demo-pass"}}'
expect '"status":"authenticated"'
send 'api_support_topics'
expect '"id":"install"'
send 'api_support_unread'
expect '"ok":{"tickets":1}'
send 'api_get_tickets {"status":"","page":1,"pageSize":20}'
expect '"total":3'
send 'api_get_tickets {"status":"nonsense","page":1,"pageSize":20}'
expect '"err":{"code":"VALIDATION_FAILED"'
send 'api_get_ticket {"ticketId":"tkt_1040"}'
expect '"filename":"launcher.log"'
send 'api_get_ticket {"ticketId":"tkt_9999"}'
expect '"err":{"code":"NOT_FOUND"'
send 'api_mark_ticket_read {"ticketId":"tkt_1040"}'
expect '"ok":{"ticketId":"tkt_1040","unread":false}'
send 'api_support_unread'
expect '"ok":{"tickets":0}'
send 'api_support_attachment_data {"attachmentId":"att_seed_log","variant":"full"}'
expect '"dataUrl":"data:text/plain; charset=utf-8;base64,MjAyNS0w'
send 'api_support_attachment_data {"attachmentId":"att_seed_log","variant":"thumb"}'
expect '"err":{"code":"NOT_FOUND"'

# Pick and upload, show it, send it with a new ticket together with the diagnostics.
send 'api_support_pick_attachment {}'
expect '"filename":"shot.png"'
expect '"height":2'
expect '"kind":"image"'
attachment=$(grep -o '"id":"att_[0-9]*"' <<<"$answer" | cut -d'"' -f4)
[[ -n $attachment ]] || fail "no attachment id in: $answer"
send "api_support_attachment_data {\"attachmentId\":\"$attachment\",\"variant\":\"thumb\"}"
expect "\"dataUrl\":\"data:image/png;base64,$(base64 -w0 <"$work/shot.png")\""
send 'api_support_diagnostics'
# The architecture the launcher was built for: in a native build, the machine's own.
expect "\"ok\":{\"arch\":\"$(uname -m)\",\"launcherVersion\":\"1.2.0\",\"os\":\"linux\",\"webviewVersion\":\"\"}"
diagnostics=$(sed 's/.*"ok":\({[^}]*}\).*/\1/' <<<"$answer")
send "api_create_ticket {\"args\":{\"topicId\":\"translation\",\"productId\":\"demo-game\",\"subject\":\" فونت منو \",\"body\":\"نوشته‌های منو بریده می‌شوند.\",\"attachmentIds\":[\"$attachment\"],\"diagnostics\":$diagnostics}}"
expect "\"diagnostics\":{\"arch\":\"$(uname -m)\",\"launcherVersion\":\"1.2.0\",\"os\":\"linux\",\"webviewVersion\":\"\"}"
expect '"subject":"فونت منو"'
expect "\"id\":\"$attachment\""
ticket=$(grep -o '"id":"tkt_[0-9]*"' <<<"$answer" | head -n1 | cut -d'"' -f4)
[[ -n $ticket ]] || fail "no ticket id in: $answer"
send "api_create_ticket {\"args\":{\"topicId\":\"translation\",\"subject\":\"s\",\"body\":\"b\",\"attachmentIds\":[],\"diagnostics\":null}}"
expect '"err":{"code":"VALIDATION_FAILED"'
send "api_support_delete_attachment {\"attachmentId\":\"$attachment\"}"
expect '"err":{"code":"FORBIDDEN"'

# Saved where the save dialog points, replacing the longer file there completely.
send "api_support_save_attachment {\"attachmentId\":\"$attachment\",\"filename\":\"../shot.png\"}"
expect '"ok":{"saved":true}'
cmp "$work/shot.png" "$work/saved/copy.png" || fail "the saved file differs from the upload"
[[ $(ls -A "$work/saved") == copy.png ]] || fail "left behind: $(ls -A "$work/saved")"
send 'api_support_save_attachment {"attachmentId":"att_404","filename":"x.png"}'
expect '"err":{"code":"NOT_FOUND"'

# An upload that is never sent may be deleted.
send "api_support_pick_attachment {\"ticketId\":\"$ticket\"}"
expect '"kind":"image"'
spare=$(grep -o '"id":"att_[0-9]*"' <<<"$answer" | cut -d'"' -f4)
send "api_support_delete_attachment {\"attachmentId\":\"$spare\"}"
expect "\"ok\":{\"deleted\":true,\"id\":\"$spare\"}"
send "api_support_pick_attachment {\"ticketId\":\"tkt_1012\"}"
expect '"err":{"code":"TICKET_CLOSED"'

send "api_reply_ticket {\"ticketId\":\"$ticket\",\"body\":\"یک نکته‌ی دیگر\",\"attachmentIds\":[]}"
expect '"authorRole":"user"'
send "api_solve_ticket {\"ticketId\":\"$ticket\"}"
expect '"status":"solved"'
send "api_reopen_ticket {\"ticketId\":\"$ticket\"}"
expect '"status":"open"'
send 'api_reply_ticket {"ticketId":"tkt_1012","body":"هنوز هست","attachmentIds":[]}'
expect '"err":{"code":"TICKET_CLOSED"'

stop_invoke
echo "support road: ok"
