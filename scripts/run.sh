#!/usr/bin/env bash
# Starts the local service with demo data and the launcher against it.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ ! -x build/mavlet-sandbox ]]; then
  echo "the local service is not built yet; try build/mavlet-invoke by hand:"
  echo '  echo nope | build/mavlet-invoke'
  exit 0
fi
log=$(mktemp)
build/mavlet-sandbox --port 0 >"$log" &
sandbox=$!
trap 'kill $sandbox 2>/dev/null || true' EXIT
for _ in $(seq 50); do grep -q '^listening on ' "$log" && break; sleep 0.1; done
url=$(sed -n 's/^listening on //p' "$log" | head -n1)
[[ -n $url ]] || { echo "the local service did not start"; cat "$log"; exit 1; }
echo "local service: $url (demo account demo@example.com / demo-pass)"
export MAVLET_CORE_URL=$url
if [[ -x build/mavlet-launcher ]]; then
  build/mavlet-launcher
else
  echo "send commands with: MAVLET_CORE_URL=$url build/mavlet-invoke"
  echo "for example:        echo 'auth_login {\"args\":{\"email\":\"demo@example.com\",\"password\":\"demo-pass\"}}' | MAVLET_CORE_URL=$url build/mavlet-invoke"
  echo "press Ctrl-C to stop the local service"
  wait $sandbox
fi
