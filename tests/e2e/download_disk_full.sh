#!/usr/bin/env bash
# A disk that fills up during a download: a runner whose files may grow to 64 KiB only (past that
# every write fails, as on a full disk) ends the job with one "error" event and a clear text, says
# nothing is done, and keeps the partial file as its resume point; with room again the next runner
# continues from exactly there and verifies the packs.
set -euo pipefail
source "$(dirname "$0")/download_lib.sh" "$1"

limit_kib=64
start_sandbox
# SIGXFSZ ignored, so that a write past the limit fails instead of the signal ending the runner.
coproc INVOKE {
  trap '' XFSZ
  ulimit -f "$limit_kib"
  exec "$build/mavlet-invoke" --data-dir "$data" 2>&1
}
invoke_pid=$INVOKE_PID
sign_in

start=$event_mark
start_download
wait_event '"state":"error"'
[[ $(field error) == "io error: File too large (os error 27)" ]] || fail "error text: $event"
[[ $(states_since "$start") != *done* ]] || fail "done on a full disk: $(states_since "$start")"
part="$version_dir/pack.mpk.part"
[[ -e $part ]] || fail "the partial file is gone"
partial=$(size_of "$part")
((partial > 0 && partial <= limit_kib * 1024)) || fail "partial file of $partial bytes"
[[ ! -e $version_dir/pack.mpk ]] || fail "an unverified pack"
stop_invoke

control DELETE /_sandbox/pack-host >/dev/null
start_runner
sign_in
start_download
wait_event '"state":"done"'
first=$(pack_requests | head -n1)
[[ $(jq -r .range <<<"$first") == "bytes=$partial-" && $(jq -r .status <<<"$first") == 206 ]] ||
  fail "resume request: $first"
expect_verified "$version_dir/pack.mpk"
expect_verified "$version_dir/pack.steam.mpk"
stop_invoke
