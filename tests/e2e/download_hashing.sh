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

# asked_while_checked COMMAND STATE: starts the pack again and sends COMMAND once it is being
# checked, until the run ends in STATE; sets $start to the mark before that run. A pause that
# comes after the check's last look at the flags, or a cancel after the run's end, is too late for
# it (the run is "done"): the runner reads its commands between ours, so on a busy machine that
# happens now and then, and the test asks again, downloading the pack anew first if a cancel that
# found the product idle took it.
asked_while_checked() {
  local attempt
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    if [[ ! -e $bench_dir/pack.mpk ]]; then
      start_bench
      wait_event '"state":"done"' 60
    fi
    start_bench
    start=$event_mark
    wait_event '"state":"verifying"'
    send "$1"
    wait_any_event 60 "\"state\":\"$2\"" '"state":"done"'
    [[ $(field state) == "$2" ]] && return 0
  done
  fail "each of ten times, $1 came after the check"
}

# Pause while the pack is checked again: "paused" with the pack counted, and a resume finishes.
asked_while_checked 'download_pause {"productId":"demo-game"}' paused
[[ $(field downloadedBytes) == "$size" ]] || fail "paused: $event"
[[ $(states_since "$start") == "verifying paused" ]] || fail "$(states_since "$start")"
start_bench
wait_event '"state":"done"' 60

# Cancel while it is checked again: the product's downloads go, and no "done" follows.
asked_while_checked 'download_cancel {"productId":"demo-game"}' cancelled
[[ $(field version) == bench && $(field totalBytes) == "$size" ]] || fail "cancelled: $event"
[[ ! -e $data/downloads/demo-game ]] || fail "the product folder is still there"
sleep 0.3
[[ $(states_since "$start") == "verifying cancelled" ]] || fail "$(states_since "$start")"

stop_invoke
echo "download hashing: ok"
