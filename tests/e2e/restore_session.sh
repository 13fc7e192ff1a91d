#!/usr/bin/env bash
# The signed-in user survives a restart: the pair lives in the Secret Service, and a second run of
# the runner restores the user from it. Run inside a private Secret Service session.
set -euo pipefail
source "$(dirname "$0")/lib.sh" "$1"

start_sandbox
start_invoke --store system
send 'auth_login {"args":{"email":"demo@example.com","password":"demo-pass"}}'
expect '"status":"authenticated"'
stop_invoke

start_invoke --store system
send 'auth_current_user'
expect '"email":"demo@example.com"'
send 'auth_logout'
expect '"ok":null'
stop_invoke

start_invoke --store system
send 'auth_current_user'
expect '"ok":null'
stop_invoke
# Nothing of the pair is left in the keyring after the sign-out.
if secret-tool search --all service ir.mavlet.launcher 2>/dev/null | grep -q .; then
  fail "items left in the keyring"
fi
echo "restore session: ok"
