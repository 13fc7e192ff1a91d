# Shared by the download scripts, on top of lib.sh: waiting for progress events, reading them and
# the local pack host's record of what it served.
# Usage: source download_lib.sh BUILD_DIR

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$1"

data="$work/data"
version_dir="$data/downloads/demo-game/1.0.0"
: >"$work/events"
event_mark=0

# start_runner: the headless runner with its own data folder. Exec'd, so that $invoke_pid is the
# runner itself and a kill reaches it rather than a shell around it.
start_runner() {
  coproc INVOKE { exec "$build/mavlet-invoke" --data-dir "$data" 2>&1; }
  invoke_pid=$INVOKE_PID
}

# sign_in: the demo account in the running headless runner.
sign_in() {
  send 'auth_login {"args":{"email":"demo@example.com","password":"demo-pass"}}'
  expect '"status":"authenticated"'
}

# mark_events: later waits and reads look only at events from here on.
mark_events() {
  event_mark=$(wc -l <"$work/events")
}

# wait_event TEXT [SECONDS]: sets $event to the first event after the mark that contains TEXT,
# reading the runner's output as long as needed; the mark moves past it.
wait_event() {
  wait_any_event "${2:-30}" "$1"
}

# wait_any_event SECONDS TEXT...: as wait_event, for the first event that contains any TEXT.
wait_any_event() {
  local limit=$1 line found partial="" text patterns=()
  shift
  for text in "$@"; do patterns+=(-e "$text"); done
  local deadline=$((SECONDS + limit))
  while true; do
    found=$(tail -n +"$((event_mark + 1))" "$work/events" | grep -n -F -m1 "${patterns[@]}" || true)
    if [[ -n $found ]]; then
      event=${found#*:}
      event_mark=$((event_mark + ${found%%:*}))
      return 0
    fi
    ((SECONDS < deadline)) || fail "no event with '$*' in ${limit} s; last events: $(tail -n 3 "$work/events")"
    if IFS= read -r -t 1 line <&"${INVOKE[0]}"; then
      line=$partial$line partial=""
      if [[ $line == '{"event":'* ]]; then
        echo "$line" >>"$work/events"
      else
        echo "$line" >>"$work/answers"
      fi
    else
      # A read whose second ran out in the middle of a line (bash reads a pipe byte by byte)
      # hands back what it had; the rest of the line comes with the next read.
      partial+=$line
    fi
  done
}

# states_since MARK: the states of the events after line MARK of the event log, one line.
states_since() {
  tail -n +"$(($1 + 1))" "$work/events" | jq -r '.payload.state' | tr '\n' ' ' | sed 's/ $//'
}

# field NAME: a member of the payload of $event.
field() {
  jq -r ".payload.$1" <<<"$event"
}

# pack_requests: the pack host's record, one compact JSON object per request.
pack_requests() {
  control GET /_sandbox/pack-host | jq -c '.data.requests[]'
}

pack_host() {
  control PUT /_sandbox/pack-host "$1" | jq -e '.data' >/dev/null || fail "pack host refused $1"
}

size_of() {
  stat -c %s "$1"
}

# expect_verified FILE: the pack's description names exactly the digest of the file.
expect_verified() {
  local digest
  digest=$(sha256sum "$1" | cut -d' ' -f1)
  [[ $(jq -r .sha256 "$1.json") == "$digest" ]] || fail "$1 does not match its description"
}

# start_download [COMPONENT]: download_start for demo-game, answered at once with null.
start_download() {
  mark_events
  send "download_start {\"productId\":\"demo-game\",\"component\":\"${1:-steam}\"}"
  expect '"ok":null'
}
