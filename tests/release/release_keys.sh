#!/usr/bin/env bash
# A build for users trusts only keys it was given: configuring the release preset without keys,
# with the test update key, the test ticket key or the test keys switched on stops with the one
# message that names the settings to pass. Given a key pair of its own it configures (to install
# under ~/.local), and the updater's check built there refuses a bundle signed with the test key
# and accepts one signed with its own.
#
#   release_keys.sh SOURCE_DIR SCRATCH_DIR
set -euo pipefail
source_dir=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch"
work=$(mktemp -d "${TMPDIR:-/tmp}/mavlet-release-keys.XXXXXX")
trap 'rm -rf "$work" "$scratch"' EXIT
fail() { echo "release keys: $*" >&2; exit 1; }
cd "$source_dir"

minisign -G -W -p "$work/own.pub" -s "$work/own.key" >/dev/null
own_update_key=$(base64 -w0 "$work/own.pub")
test_update_key=$(base64 -w0 tests/testing/update-key/minisign.pub)
own_ticket_key=$(head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n')
# The key the local service signs tickets with.
test_ticket_key=$(grep -o '"[0-9a-f]\{64\}"' tools/sandbox/ticket_key.hpp | tr -d '"')
[[ ${#test_ticket_key} == 64 ]] || fail "no test ticket key in tools/sandbox/ticket_key.hpp"

configure() {
  cmake --preset release -B "$scratch/build" "$@" >"$work/out" 2>&1
}
# Each refused configure names what was wrong and the settings to pass.
refused() {  # REASON SETTINGS...
  local reason=$1
  shift
  if configure "$@"; then fail "configured with $*"; fi
  local out
  out=$(tr -s ' \n' ' ' <"$work/out")
  [[ $out == *"A build for users trusts only the service's own keys"*"$reason"* ]] ||
    fail "no refusal for '$reason': $(cat "$work/out")"
  for setting in MAVLET_UPDATE_PUBKEY MAVLET_TICKET_PUBKEY MAVLET_TICKET_KEY_ID; do
    [[ $out == *"-D$setting="* ]] || fail "the message does not name $setting: $(cat "$work/out")"
  done
}
refused "MAVLET_TICKET_PUBKEY is not set; MAVLET_TICKET_KEY_ID is not set; MAVLET_UPDATE_PUBKEY is not set"
refused "MAVLET_UPDATE_PUBKEY is the repository's test key" -DMAVLET_UPDATE_PUBKEY="$test_update_key" \
  -DMAVLET_TICKET_PUBKEY="$own_ticket_key" -DMAVLET_TICKET_KEY_ID=service-key1
refused "MAVLET_TICKET_PUBKEY is the repository's test key" -DMAVLET_UPDATE_PUBKEY="$own_update_key" \
  -DMAVLET_TICKET_PUBKEY="$test_ticket_key" -DMAVLET_TICKET_KEY_ID=service-key1
refused "MAVLET_TEST_KEYS is on" -DMAVLET_TEST_KEYS=ON -DMAVLET_UPDATE_PUBKEY="$own_update_key" \
  -DMAVLET_TICKET_PUBKEY="$own_ticket_key" -DMAVLET_TICKET_KEY_ID=service-key1

configure -DMAVLET_TEST_KEYS=OFF -DMAVLET_UPDATE_PUBKEY="$own_update_key" \
  -DMAVLET_TICKET_PUBKEY="$own_ticket_key" -DMAVLET_TICKET_KEY_ID=service-key1 ||
  fail "a build with keys of its own does not configure: $(cat "$work/out")"
# make install puts it under ~/.local, where the launcher can replace itself.
grep -qxF "CMAKE_INSTALL_PREFIX:PATH=$HOME/.local" "$scratch/build/CMakeCache.txt" ||
  fail "the build for users installs under $(grep '^CMAKE_INSTALL_PREFIX:' "$scratch/build/CMakeCache.txt")"
cmake --build "$scratch/build" --target mavlet-pinned-update-key >"$work/out" 2>&1 ||
  fail "the updater's check does not build: $(cat "$work/out")"
check=$scratch/build/mavlet-pinned-update-key

head -c 4096 /dev/urandom >"$work/bundle.tar.gz"
minisign -S -s tests/testing/update-key/minisign.key -m "$work/bundle.tar.gz" \
  -x "$work/test-signed.minisig" >/dev/null
minisign -S -s "$work/own.key" -m "$work/bundle.tar.gz" -x "$work/own-signed.minisig" >/dev/null
if "$check" "$work/bundle.tar.gz" "$work/test-signed.minisig" 2>"$work/out"; then
  fail "the build for users accepts a bundle signed with the test key"
fi
grep -q 'the signature was made with another key' "$work/out" || fail "refused for $(cat "$work/out")"
"$check" "$work/bundle.tar.gz" "$work/own-signed.minisig" ||
  fail "the build for users refuses a bundle signed with its own key"
echo "release keys: ok"
