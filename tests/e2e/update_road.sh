#!/usr/bin/env bash
# Self-update against the local service's TLS updater: the check, installs that fail (the folder
# stays byte for byte), an install that replaces a release folder, after which its launcher
# started again reports the new version, and an install that restarts the runner into the new
# launcher with the runner's own arguments.
set -euo pipefail
source "$(dirname "$0")/lib.sh" "$1"

start_sandbox --updater "$work/updater"
plain=$MAVLET_CORE_URL
updater=$(sed -n 's/^updater on //p' "$work/sandbox.out")
[[ $updater == https://127.0.0.1:* ]] || fail "the updater did not start: $(cat "$work/sandbox.err")"
# The updater's client trusts the system's store, which the authority of this run replaces.
export MAVLET_CORE_URL=$updater SSL_CERT_FILE=$work/updater/authority.pem
updater_control() { MAVLET_CORE_URL=$plain control "$@" >/dev/null; }

# A release folder of version 1.2.0, as a user unpacked it.
release=$work/opt/mavlet-launcher
mkdir -p "$release/icons"
cp "$build/tools/mavlet-standin" "$release/mavlet-launcher"
printf '[Desktop Entry]\nName=old\n' >"$release/ir.mavlet.launcher.desktop"
echo 'old picture' >"$release/icons/old.png"
picture() { (cd "$1/.." && { find . -printf '%m %p\n'; find . -type f -exec sha256sum {} +; } | sort); }
before=$(picture "$release")
[[ $("$release/mavlet-launcher") == 'mavlet-launcher 1.2.0' ]] || fail "the stand-in is not 1.2.0"

start_invoke --launcher "$release/mavlet-launcher"
send 'update_check'
expect '"ok":{"available":true,"currentVersion":"1.2.0","version":"1.3.0","notes":"## نسخه‌ی ۱٫۳٫۰'
expect '"pubDate":"2025-03-09 18:05:00.25 +03:30:00","installBlocked":null}'

updater_control PUT /_sandbox/updater '{"manifest":"none"}'
send 'update_check'
expect '"ok":{"available":false,"currentVersion":"1.2.0","version":null,"notes":null,"pubDate":null,'
expect '"pubDate":null,"installBlocked":null}'
send 'update_install {"restart":false}'
expect '"err":"upstream error: no update available"'

# Installs that fail leave the release folder as it was, and nothing beside it.
check_refused() {  # MANIFEST DELIVERY TEXT
  updater_control PUT /_sandbox/updater "{\"manifest\":\"$1\",\"delivery\":\"$2\"}"
  : >"$work/events"
  send 'update_install {"restart":false}'
  expect "\"err\":\"upstream error: update install failed: $3"
  last=$(tail -n 1 "$work/events" | jq -c .payload)
  [[ $last == '{"phase":"error",'*"\"totalBytes\":null,\"message\":\"upstream error: update install failed: $3"* ]] ||
    fail "$1/$2: the last event is $last"
  [[ $(picture "$release") == "$before" ]] || fail "$1/$2 changed the install"
}
check_refused tarball not-found 'Download request failed with status: 404 Not Found'
check_refused tarball cut 'Transferred a partial file'
check_refused tarball garbage 'the signature does not match the bundle'
check_refused wrong-signature length 'the signature does not match the bundle'
check_refused http-bundle length 'the bundle address is not https'

# The release tarball replaces the whole folder.
updater_control PUT /_sandbox/updater '{"manifest":"tarball","delivery":"chunked"}'
: >"$work/events"
send 'update_install {"restart":false}'
expect '"ok":null'
phases=$(jq -r .payload.phase "$work/events" | uniq | tr '\n' ' ')
[[ $phases == "downloading installing done " ]] || fail "install events: $phases"
jq -e -s 'map(.payload) | (.[0:-2] | all(.totalBytes == null))
  and .[-1].downloadedBytes == .[-1].totalBytes and .[-2].downloadedBytes == .[-1].totalBytes' \
  "$work/events" >/dev/null || fail "chunked counts: $(jq -c -s 'map(.payload)' "$work/events")"
stop_invoke
[[ $("$release/mavlet-launcher") == 'mavlet-launcher 1.3.0' ]] || fail "the new launcher is not 1.3.0"
[[ $(stat -c %a "$release/mavlet-launcher") == 755 ]] || fail "the new launcher is not 0755"
[[ -f $release/icons/128x128.png && ! -e $release/icons/old.png ]] || fail "the folder is not the release's"
grep -q 'Name=Mavlet Launcher' "$release/ir.mavlet.launcher.desktop" || fail "old desktop entry"
leftovers=$(ls -A "$work/opt")
[[ $leftovers == mavlet-launcher ]] || fail "left beside the install: $leftovers"

# The bare executable, then the restart: the runner becomes the new launcher, started with the
# runner's own arguments.
lone=$work/bin/mavlet-launcher
mkdir -p "$work/bin"
cp "$build/tools/mavlet-standin" "$lone"
updater_control PUT /_sandbox/updater '{"manifest":"executable","delivery":"length"}'
output=$(echo 'update_install {"restart":true}' |
  "$build/mavlet-invoke" --launcher "$lone" 2>&1) || fail "the restarted launcher failed: $output"
grep -q '"phase":"done"' <<<"$output" || fail "no done event: $output"
! grep -q '"command":"update_install"' <<<"$output" || fail "a restart answers nothing: $output"
tail -n 3 <<<"$output" | diff - <(printf 'mavlet-launcher 1.3.0\nargument --launcher\nargument %s\n' "$lone") >&2 ||
  fail "the restart did not start the new launcher"
[[ $(ls -A "$work/bin") == mavlet-launcher ]] || fail "left beside the launcher: $(ls -A "$work/bin")"

# No request of the updater carried a token, and each carried the updater's own agent.
requests=$(curl -sS "$plain/_sandbox/updater")
jq -e '.data.requests | length > 0 and all(.authorization == false
  and (.userAgent | startswith("MavletLauncher-Updater/")))' <<<"$requests" >/dev/null ||
  fail "updater requests: $requests"
echo "update road: ok"
