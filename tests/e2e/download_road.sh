#!/usr/bin/env bash
# Pack downloads against the local service: a whole download with its events, the re-check of
# packs already there, pause and resume, cancel while running and while idle, and a runner killed
# in the middle of a transfer that a new one resumes.
set -euo pipefail
source "$(dirname "$0")/download_lib.sh" "$1"

start_sandbox
start_runner
sign_in

# A whole download: the base pack, then the Steam pack, each verified, then "done".
start=$event_mark
start_download
wait_event '"state":"done"'
[[ $(states_since "$start") == "running verifying running verifying done" ]] ||
  fail "events: $(states_since "$start")"
total=$(field totalBytes)
[[ $(field downloadedBytes) == "$total" && $(field version) == "1.0.0" ]] || fail "done: $event"
base_size=$(size_of "$version_dir/pack.mpk")
steam_size=$(size_of "$version_dir/pack.steam.mpk")
((base_size + steam_size == total)) || fail "sizes $base_size + $steam_size != $total"
expect_verified "$version_dir/pack.mpk"
expect_verified "$version_dir/pack.steam.mpk"
[[ ! -e $version_dir/pack.mpk.part ]] || fail "a partial file was left"
[[ $(jq -r .component "$version_dir/release.json") == steam ]] || fail "release.json"
[[ $(jq -r .component "$version_dir/pack.mpk.json") == "" ]] || fail "base description"
[[ $(pack_requests | jq -r .status | tr '\n' ' ') == "200 200 " ]] || fail "$(pack_requests)"

# The packs are there: checked again, nothing fetched; release.json remembers the component.
control DELETE /_sandbox/pack-host >/dev/null
start=$event_mark
mark_events
send 'download_start {"productId":"demo-game"}'
expect '"ok":null'
wait_event '"state":"done"'
[[ $(states_since "$start") == "verifying verifying done" ]] || fail "$(states_since "$start")"
[[ -z $(pack_requests) ]] || fail "a pack was fetched again: $(pack_requests)"

# Cancel while idle: the product's downloads go, "cancelled" comes at once.
send 'download_cancel {"productId":"demo-game"}'
expect '"ok":null'
wait_event '"state":"cancelled"'
[[ $(field version) == "" && $(field downloadedBytes) == 0 && $(field totalBytes) == 0 ]] ||
  fail "idle cancel: $event"
[[ ! -e $data/downloads/demo-game ]] || fail "the product folder is still there"

# The pack host sends the first bytes slowly, then goes silent, so a transfer is still under way
# whenever the pause, the cancel or the kill below arrives, however busy the machine: at full
# speed, or slowed alone, it ended before them under load, and a pause found the pack done.
slow_then_silent='{"fault":"stall","afterBytes":150000,"rateBytesPerSecond":150000}'

# Pause during a transfer, then resume: the second request asks only for the missing bytes.
pack_host "$slow_then_silent"
start_download
wait_event '"state":"running","downloadedBytes":'
wait_event '"state":"running"'
send 'download_pause {"productId":"demo-game"}'
expect '"ok":null'
wait_event '"state":"paused"'
paused=$(field downloadedBytes)
((paused > 0 && paused < base_size)) || fail "paused at $paused of $base_size"
[[ $(size_of "$version_dir/pack.mpk.part") == "$paused" ]] || fail "partial file != $paused"
control DELETE /_sandbox/pack-host >/dev/null
start=$event_mark
mark_events
send 'download_resume {"productId":"demo-game","component":"steam"}'
expect '"ok":null'
wait_event '"state":"done"'
[[ $(states_since "$start") == "running verifying running verifying done" ]] ||
  fail "after resume: $(states_since "$start")"
first=$(pack_requests | head -n1)
[[ $(jq -r .range <<<"$first") == "bytes=$paused-" && $(jq -r .status <<<"$first") == 206 ]] ||
  fail "resume request: $first"
(($(jq -r .bytesSent <<<"$first") == base_size - paused)) || fail "resent more: $first"
expect_verified "$version_dir/pack.mpk"

# Cancel during a transfer: the job removes every version of the product and says so; no "done".
send 'download_cancel {"productId":"demo-game"}'
wait_event '"state":"cancelled"'
pack_host "$slow_then_silent"
start_download
wait_event '"state":"running"'
wait_event '"state":"running"'
mkdir -p "$data/downloads/demo-game/0.9.0" && touch "$data/downloads/demo-game/0.9.0/pack.mpk"
start=$event_mark
send 'download_cancel {"productId":"demo-game"}'
expect '"ok":null'
wait_event '"state":"cancelled"'
[[ $(field totalBytes) == "$total" && $(field downloadedBytes) == 0 ]] || fail "cancel: $event"
[[ ! -e $data/downloads/demo-game ]] || fail "the product folder is still there"
sleep 0.3
[[ $(states_since "$start") != *done* ]] || fail "done after cancel: $(states_since "$start")"

# A runner killed in the middle of a transfer: the next one continues the partial file. The
# bytes reach the file on a thread of their own, so the kill waits until some are there.
start_download
wait_event '"state":"running"'
deadline=$((SECONDS + 30))
until [[ -s $version_dir/pack.mpk.part ]]; do
  ((SECONDS < deadline)) || fail "no byte reached the partial file in 30 s"
  sleep 0.05
done
kill -9 "$invoke_pid"
wait "$invoke_pid" 2>/dev/null || true
invoke_pid=
left=$(size_of "$version_dir/pack.mpk.part")
((left > 0 && left < base_size)) || fail "partial file of $left bytes"
control DELETE /_sandbox/pack-host >/dev/null
start_runner
sign_in
start_download
wait_event '"state":"done"'
[[ $(pack_requests | head -n1 | jq -r .range) == "bytes=$left-" ]] || fail "$(pack_requests)"
expect_verified "$version_dir/pack.mpk"
expect_verified "$version_dir/pack.steam.mpk"

stop_invoke
echo "download road: ok"
