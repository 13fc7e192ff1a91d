#!/usr/bin/env bash
# Every fault of the pack host and of the tickets ends in one "error" event with its text, keeps
# the partial file where it is still a valid resume point, and reports nothing as done that was
# not verified; the next start then finishes the pack.
set -euo pipefail
source "$(dirname "$0")/download_lib.sh" "$1"

start_sandbox
start_runner
sign_in

part="$version_dir/pack.mpk.part"

# fails_with FAULT_JSON TEXT: one run under the fault ends in an error event carrying TEXT.
fails_with() {
  pack_host "$1"
  local start=$event_mark
  start_download
  wait_event '"state":"error"'
  [[ $(field error) == "$2" ]] || fail "under $1: $(field error)"
  [[ $(field downloadedBytes) == 0 && $(field totalBytes) == 0 ]] || fail "error event: $event"
  [[ $(states_since "$start") != *done* ]] || fail "done under $1"
  [[ ! -e $version_dir/pack.mpk ]] || fail "an unverified pack under $1"
  control DELETE /_sandbox/pack-host >/dev/null
}

# finishes: a clean run completes and verifies both packs.
finishes() {
  start_download
  wait_event '"state":"done"'
  expect_verified "$version_dir/pack.mpk"
  expect_verified "$version_dir/pack.steam.mpk"
}

# starts_over: removes what the last run left.
starts_over() {
  send 'download_cancel {"productId":"demo-game"}'
  wait_event '"state":"cancelled"'
  control DELETE /_sandbox/pack-host >/dev/null
}

finishes
base_size=$(size_of "$version_dir/pack.mpk")
starts_over

fails_with '{"fault":"status","status":503}' \
  'download error: pack host returned 503 Service Unavailable'
[[ ! -e $part ]] || fail "a partial file after a refusal"

# Cut mid-body: the bytes that came stay, and the next run asks for the rest only.
fails_with '{"fault":"cut","afterBytes":100000}' 'network error'
[[ $(size_of "$part") == 100000 ]] || fail "partial file of $(size_of "$part") bytes"
fails_with '{"fault":"status","status":404}' 'download error: pack host returned 404 Not Found'
[[ $(size_of "$part") == 100000 ]] || fail "a refusal changed the partial file"
finishes
[[ $(pack_requests | head -n1 | jq -r .range) == "bytes=100000-" ]] || fail "$(pack_requests)"
starts_over

# A host that ignores Range: the pack starts over from its first byte and still verifies.
fails_with '{"fault":"cut","afterBytes":70000}' 'network error'
pack_host '{"fault":"ignore-range","times":1}'
finishes
request=$(pack_requests | head -n1)
[[ $(jq -r .range <<<"$request") == "bytes=70000-" && $(jq -r .status <<<"$request") == 200 ]] ||
  fail "ignored range: $request"
starts_over

# A body shorter than the signed size: kept, and continued.
fails_with '{"fault":"short","afterBytes":50000}' \
  "download error: incomplete download: 50000 of $base_size bytes"
[[ $(size_of "$part") == 50000 ]] || fail "partial file after a short body"
finishes
starts_over

# More bytes than signed: nothing past the signed size is written, and the rest is fetched later.
fails_with '{"fault":"long","afterBytes":5000}' 'integrity error: pack is larger than the signed size'
(($(size_of "$part") <= base_size)) || fail "the partial file outgrew the pack"
finishes
starts_over

# Other bytes than signed: the transfer completes, the digest does not match, nothing is kept.
fails_with '{"fault":"corrupt","afterBytes":1000}' \
  'integrity error: pack checksum mismatch — file discarded'
[[ ! -e $part ]] || fail "a mismatching partial file was kept"
finishes

# A pack that changed on disk since it was verified is found out and fetched again.
printf 'x' | dd of="$version_dir/pack.mpk" bs=1 seek=10 conv=notrunc status=none
control DELETE /_sandbox/pack-host >/dev/null
finishes
[[ $(pack_requests | jq -r .path | head -n1) == */pack.mpk ]] || fail "$(pack_requests)"
starts_over

# Tickets: another key, another key id, a signature over other values. Nothing is fetched.
for case in 'other-key|integrity error: manifest signature verification failed' \
  'other-key-id|integrity error: unknown signing key other-key-01' \
  'tampered|integrity error: manifest signature verification failed'; do
  control PUT /_sandbox/tickets "{\"signing\":\"${case%%|*}\"}" >/dev/null
  fails_with '{"fault":"none"}' "${case#*|}"
  [[ -z $(pack_requests) ]] || fail "a pack was fetched with a bad ticket"
done
control PUT /_sandbox/tickets '{"signing":"service"}' >/dev/null

# A silent host: pause and cancel still take effect within about a second.
for ask in pause cancel; do
  pack_host '{"fault":"stall","afterBytes":60000}'
  start_download
  wait_event '"state":"running"'
  sleep 0.5
  asked=$SECONDS
  send "download_$ask {\"productId\":\"demo-game\"}"
  expect '"ok":null'
  if [[ $ask == pause ]]; then
    wait_event '"state":"paused"' 5
    [[ $(field downloadedBytes) == 60000 && $(size_of "$part") == 60000 ]] || fail "$event"
  else
    wait_event '"state":"cancelled"' 5
    [[ ! -e $data/downloads/demo-game ]] || fail "cancel while stalled left the folder"
  fi
  ((SECONDS - asked <= 3)) || fail "$ask took $((SECONDS - asked)) s on a silent host"
  control DELETE /_sandbox/pack-host >/dev/null
done
finishes

stop_invoke
echo "download faults: ok"
