#!/usr/bin/env bash
# The end of the main road against the local service: a folder holding the Steam edition of the
# demo game is detected, its packs downloaded, installed with backups, listed, reverted and listed
# again, and afterwards the folder is the original byte for byte, folders included (the install
# makes Data/Textures/, which the revert takes away again).
set -euo pipefail
source "$(dirname "$0")/download_lib.sh" "$1"

game="$work/game"
"$build/mavlet-sandbox" --write-game "$game" >/dev/null || fail "the local service wrote no game"
"$build/mavlet-sandbox" --write-game "$work/original" >/dev/null
# Every folder, and the contents and modes of every file, to compare folder trees byte for byte.
picture() { (cd "$1" && find . -type d -printf 'folder %p\n' -o -type f -printf '%m %p\n' \
  -exec sha256sum {} + | sort); }

start_sandbox
start_runner
sign_in

send "detect_install {\"productId\":\"demo-game\",\"gameDir\":\"$game\"}"
expect '"component":"steam"'
version=$(jq -r .ok.version <<<"$answer")

mark_events
send 'download_start {"productId":"demo-game","component":"steam"}'
expect '"ok":null'
wait_event '"state":"done"' 60

# The command answers after its last event, so all of them are in the log by then.
start=$(wc -l <"$work/events")
send "install_start {\"productId\":\"demo-game\",\"version\":\"$version\",\"gameDir\":\"$game\"}"
expect '"ok":null'
states=$(tail -n +"$((start + 1))" "$work/events" | jq -r 'select(.event == "install://progress")
  | .payload.state' | uniq | tr '\n' ' ')
[[ $states == "verifying backing_up installing done " ]] || fail "install events: $states"
[[ $(picture "$game") != $(picture "$work/original") ]] || fail "the install changed nothing"
[[ -d $data/backups/demo-game/$version ]] || fail "no backups"

send 'installs_list'
expect '"productId":"demo-game"'
expect '"component":"steam"'
expect "\"version\":\"$version\""

send "install_start {\"productId\":\"demo-game\",\"version\":\"$version\",\"gameDir\":\"$game\"}"
expect 'ابتدا بازگردانی کنید'

start=$(wc -l <"$work/events")
send 'install_revert {"productId":"demo-game"}'
expect '"ok":null'
last=$(tail -n 1 "$work/events" | jq -r .payload.state)
[[ $last == reverted ]] || fail "revert ended with: $last"
send 'installs_list'
expect '"ok":[]'
[[ ! -e $data/backups/demo-game/$version ]] || fail "the backups are still there"
diff <(picture "$game") <(picture "$work/original") >&2 || fail "the reverted game differs"

stop_invoke
echo "install road: ok"
