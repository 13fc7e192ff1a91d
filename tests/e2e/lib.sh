# Shared by the end-to-end scripts: the local service on a free port and the headless runner as a
# co-process, so a script can send a command, read its answer and decide on the next one.
# Usage: source lib.sh BUILD_DIR

build=${1:?build folder}
work=$(mktemp -d)
cleanup() {
  [[ -n ${invoke_pid:-} ]] && kill "$invoke_pid" 2>/dev/null
  [[ -n ${sandbox_pid:-} ]] && kill "$sandbox_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# A command that fails outside a check (set -e then ends the script) says where it was, in the
# script and in the helper it ran in, so that a failure seen once can be found.
set -E
trap 'echo "failed at ${BASH_SOURCE[0]##*/}:$LINENO: $BASH_COMMAND" >&2' ERR

# start_sandbox [OPTIONS...]: starts the local service and sets MAVLET_CORE_URL.
start_sandbox() {
  "$build/mavlet-sandbox" --port 0 "$@" >"$work/sandbox.out" 2>"$work/sandbox.err" &
  sandbox_pid=$!
  # Until it listens or ends: making its packs (hundreds of MiB for the hashing test) takes what
  # it takes on a loaded machine; the two minutes are only a last resort.
  local deadline=$((SECONDS + 120))
  while ((SECONDS < deadline)); do
    grep -q '^listening on ' "$work/sandbox.out" 2>/dev/null && break
    kill -0 "$sandbox_pid" 2>/dev/null || break
    sleep 0.05
  done
  MAVLET_CORE_URL=$(sed -n 's/^listening on //p' "$work/sandbox.out" | head -n1)
  [[ -n $MAVLET_CORE_URL ]] || fail "the local service did not start: $(cat "$work/sandbox.err")"
  export MAVLET_CORE_URL
}

# start_invoke [OPTIONS...]: the headless runner, fed line by line.
start_invoke() {
  coproc INVOKE { "$build/mavlet-invoke" "$@" 2>&1; }
  invoke_pid=$INVOKE_PID
}

# send LINE: sends one command and sets $answer to its answer line (events are collected apart).
send() {
  echo "$1" >&"${INVOKE[1]}"
  read_answer "$1"
}

# send_nowait LINE: sends one line (usually "&NAME ..."), reads nothing.
send_nowait() {
  echo "$1" >&"${INVOKE[1]}"
}

# read_answer [WHAT]: sets $answer to the next answer line.
read_answer() {
  while IFS= read -r -t 30 answer <&"${INVOKE[0]}"; do
    [[ $answer == '{"event":'* ]] && { echo "$answer" >>"$work/events"; continue; }
    return 0
  done
  fail "no answer to: ${1:-the last command}"
}

# stop_invoke: ends the input and waits for the runner to exit.
stop_invoke() {
  exec {INVOKE[1]}>&-
  wait "$invoke_pid"
  invoke_pid=
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# expect TEXT: the last answer must contain TEXT.
expect() {
  [[ $answer == *"$1"* ]] || fail "expected '$1' in: ${answer:0:400}"
}

# control METHOD PATH [JSON]: a request to the local service's test controls.
control() {
  curl -sS -X "$1" -H 'Content-Type: application/json' ${3:+--data "$3"} "$MAVLET_CORE_URL$2"
}
