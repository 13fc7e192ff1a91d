#!/usr/bin/env bash
# Two runners on one data folder, as the launcher and a headless runner (or two runners) would be:
# while one downloads a product, the other can neither start that download nor cancel it, and the
# first ends with packs that match their descriptions. Without a lock across processes both jobs
# appended to the same partial file, and the first said "done" over a pack longer than signed.
set -euo pipefail
source "$(dirname "$0")/download_lib.sh" "$1"

login='auth_login {"args":{"email":"demo@example.com","password":"demo-pass"}}'

# other_runner LINE...: a second runner on the same data folder, given the lines; its output.
other_runner() {
  printf '%s\n' "$login" "$@" | "$build/mavlet-invoke" --data-dir "$data" 2>&1
}

start_sandbox
start_runner
sign_in

# The pack host goes silent after the first bytes, so the first job runs until it is paused,
# however long the other runners take.
pack_host '{"fault":"stall","afterBytes":30000}'
start_download
wait_event '"state":"running"'

second=$(other_runner 'download_start {"productId":"demo-game","component":"steam"}')
grep -F '"command":"download_start"' <<<"$second" |
  grep -qF '"err":"download error: download already running"' ||
  fail "a second runner started the same download: $second"
! grep -qF '"state":"done"' <<<"$second" || fail "the second runner said done: $second"

cancel=$(other_runner 'download_cancel {"productId":"demo-game"}')
grep -F '"command":"download_cancel"' <<<"$cancel" |
  grep -qF '"err":"download error: download already running"' ||
  fail "a second runner cancelled a download it does not run: $cancel"
[[ -e $version_dir/pack.mpk.part ]] || fail "the running download's partial file is gone"

send 'download_pause {"productId":"demo-game"}'
expect '"ok":null'
wait_event '"state":"paused"'
control DELETE /_sandbox/pack-host >/dev/null
send 'download_resume {"productId":"demo-game","component":"steam"}'
expect '"ok":null'
wait_event '"state":"done"'
expect_verified "$version_dir/pack.mpk"
expect_verified "$version_dir/pack.steam.mpk"
((${#version_dir} > 0 && $(size_of "$version_dir/pack.mpk") == $(jq -r .sizeBytes "$version_dir/pack.mpk.json"))) ||
  fail "the base pack is not its signed size"

# Once the first job has ended, the other runner may download (and finds everything verified).
third=$(other_runner 'download_start {"productId":"demo-game","component":"steam"}')
grep -qF '"state":"done"' <<<"$third" || fail "the product stayed locked: $third"
stop_invoke
