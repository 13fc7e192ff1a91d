#!/usr/bin/env bash
# Pause and cancel while a pack is being hashed: a large pack already on disk is checked again at
# every start, and a request that comes in meanwhile ends the run instead of waiting for "done".
set -euo pipefail
source "$(dirname "$0")/download_lib.sh" "$1"

# Large enough that hashing it takes a good part of a second, so the requests below arrive while
# it runs.
start_sandbox --bench-pack-mib 512
start_runner
sign_in
bench_dir="$data/downloads/demo-game/bench"
start_bench() {
  mark_events
  send 'download_start {"productId":"demo-game","version":"bench"}'
  expect '"ok":null'
}

start_bench
wait_event '"state":"done"' 60
expect_verified "$bench_dir/pack.mpk"
size=$(size_of "$bench_dir/pack.mpk")

# Pause while the pack is checked again: "paused" with the pack counted, and a resume finishes.
start=$event_mark
start_bench
wait_event '"state":"verifying"'
send 'download_pause {"productId":"demo-game"}'
wait_event '"state":"paused"'
[[ $(field downloadedBytes) == "$size" ]] || fail "paused: $event"
[[ $(states_since "$start") == "verifying paused" ]] || fail "$(states_since "$start")"
start_bench
wait_event '"state":"done"' 60

# Cancel while it is checked again: the product's downloads go, and no "done" follows.
start=$event_mark
start_bench
wait_event '"state":"verifying"'
send 'download_cancel {"productId":"demo-game"}'
wait_event '"state":"cancelled"'
[[ $(field version) == bench && $(field totalBytes) == "$size" ]] || fail "cancelled: $event"
[[ ! -e $data/downloads/demo-game ]] || fail "the product folder is still there"
sleep 0.3
[[ $(states_since "$start") == "verifying cancelled" ]] || fail "$(states_since "$start")"

stop_invoke
echo "download hashing: ok"
