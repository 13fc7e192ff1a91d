#!/usr/bin/env bash
# The services of one real-window test, run inside a desktop of its own (Xvfb and a private bus,
# tests/testing/desktop-session.sh) and a Secret Service of its own (an unlocked gnome-keyring,
# tests/testing/with-secret-service.sh):
#
#   desktop-session.sh with-secret-service.sh services.sh BUILD_DIR
#
# It starts the local service and WebKitWebDriver (which starts the launcher with the environment
# set up here), prints one line "ready {JSON}" with what the test needs to reach them, and keeps
# them until its standard input ends: the test closes it when done, and a test runner that dies
# closes it too, so nothing of a run outlives it.
set -euo pipefail
build=${1:?build folder}

sandbox="" driver="" attached=()
stop() {
  # The launcher is WebKitWebDriver's child: ended first, so it never waits on a vanished driver.
  if [[ -n $driver ]]; then
    pkill -TERM -P "$driver" 2>/dev/null || true
    kill "$driver" "${attached[@]}" 2>/dev/null || true
  fi
  if [[ -n $sandbox ]]; then kill "$sandbox" 2>/dev/null || true; fi
  wait 2>/dev/null || true
}
trap stop EXIT

# The logs exist before the programs start: a background job opens its redirection only once it
# runs, and the loops below read them at once.
: >"$HOME/service.log"
: >"$HOME/driver.log"
# MAVLET_WINDOW_UPDATER=1: the service also publishes launcher releases over TLS, and the launcher
# is pointed at that host (see below).
updater_args=()
[[ ${MAVLET_WINDOW_UPDATER:-} == 1 ]] && updater_args=(--updater "$HOME/updater")
"$build/mavlet-sandbox" --port 0 "${updater_args[@]}" >"$HOME/service.log" 2>&1 </dev/null &
sandbox=$!
url="" updater=""
for _ in $(seq 200); do
  url=$(sed -n 's/^listening on //p' "$HOME/service.log" | head -n1)
  updater=$(sed -n 's/^updater on //p' "$HOME/service.log" | head -n1)
  [[ -n $url && ( ${#updater_args[@]} -eq 0 || -n $updater ) ]] && break
  kill -0 "$sandbox" 2>/dev/null || break
  sleep 0.025
done
[[ -n $url ]] || { echo "the local service did not start" >&2; cat "$HOME/service.log" >&2; exit 1; }

# What the launcher inherits from the driver: the local service and the scripted dialog answers.
export MAVLET_CORE_URL=$url MAVLET_TEST_DIALOGS=$HOME/dialog-answers.json
if [[ ${#updater_args[@]} -gt 0 ]]; then
  [[ -n $updater ]] || { echo "the updater did not start" >&2; cat "$HOME/service.log" >&2; exit 1; }
  # The launcher finds its updates under the service's own address, over https only, and its
  # service client trusts only the roots built into it: with the updater's address the launcher
  # reaches its releases (the updater's client trusts the system's store, which this run's
  # authority replaces), while the service's other requests fail on that authority.
  export MAVLET_CORE_URL=$updater SSL_CERT_FILE=$HOME/updater/authority.pem
fi
# The port a process listens on, from its sockets in /proc/net/tcp; empty while it has none.
listening_port() {
  local pid=$1 inodes hex
  # find fails when a descriptor closes while it looks: no answer this round, not an error.
  inodes=$(find "/proc/$pid/fd" -lname 'socket:*' -printf '%l\n' 2>/dev/null | tr -dc '0-9\n' || true)
  [[ -n $inodes ]] || return 0
  # /proc/net/tcp: local address as HEXIP:HEXPORT, state 0A = listening, inode in column 10.
  hex=$(awk -v inodes="$inodes" 'BEGIN { n = split(inodes, list, "\n"); for (i = 1; i <= n; i++) mine[list[i]] = 1 }
    $4 == "0A" && ($10 in mine) { split($2, address, ":"); print address[2]; exit }' /proc/net/tcp)
  [[ -n $hex ]] && echo $((16#$hex))
  return 0
}

# Starts WebKitWebDriver with ARGS, its output in LOG; sets `started` to its pid and `port` to the
# port it listens on. Port 0: the system picks a free port, so runs side by side never collide.
start_driver() {
  local log=$1
  shift
  WebKitWebDriver --port=0 --host=127.0.0.1 "$@" >"$log" 2>&1 </dev/null &
  started=$! port=""
  for _ in $(seq 400); do
    port=$(listening_port "$started")
    [[ -n $port ]] && return 0
    kill -0 "$started" 2>/dev/null || break
    sleep 0.025
  done
  echo "WebKitWebDriver did not start" >&2
  cat "$log" >&2
  return 1
}

# A new session replaces one the driver may still hold, so a restart never waits on a session
# whose program has already gone.
start_driver "$HOME/driver.log" --replace-on-new-session || exit 1
driver=$started

jq -cn --arg url "$url" --arg updater "$updater" --arg port "$port" --arg answers "$MAVLET_TEST_DIALOGS" \
  '{serviceUrl: $url, updaterUrl: $updater, driverPort: ($port | tonumber), dialogAnswers: $answers,
    home: env.HOME, dataHome: env.XDG_DATA_HOME, configHome: env.XDG_CONFIG_HOME,
    cacheHome: env.XDG_CACHE_HOME, runtimeDir: env.XDG_RUNTIME_DIR, display: env.DISPLAY}' |
  sed 's/^/ready /'

# Until the test is done with it. Meanwhile "attach" starts a second driver on the running
# launcher's own inspector address and answers "attached PORT" (or "attached" when it cannot):
# WebDriver ends a session whose page has crashed, while the launcher goes on and brings its page
# back, and only a session opened on the running program can look at it then.
while read -r command; do
  [[ $command == attach ]] || continue
  launcher=$(pgrep -n -P "$driver" -x mavlet-launcher || true)
  inspector=""
  [[ -n $launcher ]] &&
    inspector=$(tr '\0' '\n' <"/proc/$launcher/environ" | sed -n 's/^WEBKIT_INSPECTOR_SERVER=//p')
  if [[ -n $inspector ]] && start_driver "$HOME/attached-driver.log" --target="$inspector"; then
    attached+=("$started")
    echo "attached $port"
  else
    echo "attached"
  fi
done
