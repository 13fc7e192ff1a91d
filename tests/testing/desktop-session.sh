#!/usr/bin/env bash
# Runs one desktop test program inside a desktop of its own: a fresh Xvfb display (the server picks
# a free number, so tests of several worktrees run side by side), a private D-Bus session bus, and
# fresh HOME and XDG folders, so no test sees the developer's session, keyring or launcher data.
#
#   desktop-session.sh PROGRAM [ARGS...]
#
# Listing the tests of a gtest program needs no desktop; that case runs the program directly.
set -euo pipefail
for arg in "$@"; do
  if [[ $arg == --gtest_list_tests ]]; then exec "$@"; fi
done

root=$(mktemp -d "${TMPDIR:-/tmp}/mavlet-desktop.XXXXXX")
xvfb=""
cleanup() {
  if [[ -n $xvfb ]]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
  # The webview's helper processes end a moment after the program that started them; a cache file
  # they still write must not fail the test.
  rm -rf "$root" 2>/dev/null || { sleep 0.5; rm -rf "$root" 2>/dev/null || true; }
}
trap cleanup EXIT

mkdir -p "$root/home" "$root/data" "$root/config" "$root/cache" "$root/run"
chmod 0700 "$root/run"

# -displayfd makes the server choose a free display and write its number once it accepts clients.
Xvfb -displayfd 9 -screen 0 1920x1080x24 -nolisten tcp -noreset 9>"$root/display" 2>"$root/xvfb.log" &
xvfb=$!
for _ in $(seq 200); do
  [[ -s $root/display ]] && break
  kill -0 "$xvfb" 2>/dev/null || { cat "$root/xvfb.log" >&2; exit 1; }
  sleep 0.025
done
[[ -s $root/display ]] || { echo "Xvfb did not start" >&2; cat "$root/xvfb.log" >&2; exit 1; }

export DISPLAY=":$(tr -d '\n' <"$root/display")"
export HOME="$root/home" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config"
export XDG_CACHE_HOME="$root/cache" XDG_RUNTIME_DIR="$root/run"
export GDK_BACKEND=x11 NO_AT_BRIDGE=1 GTK_A11Y=none
# Settings from memory: GTK's file dialog would otherwise have the bus start dconf-service, which
# outlives the bus and keeps the test's output open, so the test seemed to hang after it passed.
export GSETTINGS_BACKEND=memory
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS MAVLET_CORE_URL
# GTK and WebKit allocate caches once per process and never free them; the leak report would bury
# any real finding of the sanitizer build, which still checks every access.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# The bus daemon complains that it cannot raise its file limit when not run by a real session; the
# line is noise, the bus works.
dbus-run-session -- "$@" 2> >(grep -v --line-buffered 'Failed to set fd limit' >&2)
