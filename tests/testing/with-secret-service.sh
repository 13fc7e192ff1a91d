#!/usr/bin/env bash
# Runs a command against a Secret Service of its own, so tests of the credential store never see
# or change the developer's keyring: a private D-Bus session bus, and gnome-keyring inside a
# temporary HOME with its "login" collection created and unlocked, all removed afterwards.
#
#   with-secret-service.sh [--no-keyring] COMMAND [ARGS...]
#
# --no-keyring leaves the daemon without any collection (what a session looks like whose keyring
# was never set up), so every write fails. The command sees MAVLET_TEST_SECRET_SERVICE set to
# "unlocked" or "no-keyring" and exits with its own status.
set -euo pipefail

mode=unlocked
if [[ ${1:-} == --no-keyring ]]; then
  mode=no-keyring
  shift
fi
if (($# == 0)); then
  echo "usage: $0 [--no-keyring] COMMAND [ARGS...]" >&2
  exit 2
fi

if [[ -z ${MAVLET_SECRET_SERVICE_INNER:-} ]]; then
  root=$(mktemp -d "${TMPDIR:-/tmp}/mavlet-secret.XXXXXX")
  trap 'rm -rf "$root"' EXIT
  mkdir -p "$root/home" "$root/data" "$root/config" "$root/cache" "$root/runtime"
  chmod 0700 "$root/home" "$root/runtime"
  # Exported before the bus starts: a daemon the bus activates inherits the bus's environment,
  # and must keep its files in the temporary folders too.
  export HOME=$root/home XDG_DATA_HOME=$root/data XDG_CONFIG_HOME=$root/config \
    XDG_CACHE_HOME=$root/cache XDG_RUNTIME_DIR=$root/runtime
  unset DBUS_SESSION_BUS_ADDRESS GNOME_KEYRING_CONTROL
  status=0
  MAVLET_SECRET_SERVICE_INNER=$mode dbus-run-session -- "$0" "$@" || status=$?
  exit "$status"
fi

# Inside the private session bus.
mode=$MAVLET_SECRET_SERVICE_INNER
unset MAVLET_SECRET_SERVICE_INNER
if [[ $mode == unlocked ]]; then
  # The password must not be empty: with an empty one the daemon wants a graphical prompt to
  # create the collection, which fails without a display.
  printf '%s' "mavlet-test-$$" | gnome-keyring-daemon --foreground --unlock --components=secrets \
    >/dev/null &
else
  gnome-keyring-daemon --foreground --start --components=secrets >/dev/null &
fi
keyring=$!
trap 'kill "$keyring" 2>/dev/null || true; wait "$keyring" 2>/dev/null || true' EXIT
# Until the daemon owns its name, a call would make the bus start a second, locked daemon.
gdbus wait --session --timeout 10 org.freedesktop.secrets

status=0
MAVLET_TEST_SECRET_SERVICE=$mode "$@" || status=$?
exit "$status"
