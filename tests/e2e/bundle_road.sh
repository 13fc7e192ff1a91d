#!/usr/bin/env bash
# A release bundle as `make bundle` makes it (scripts/release-bundle.sh over a launcher already
# built, here the small stand-in; the test key signs it, the one place a test key may sign a
# release), served by the local service's TLS updater, then installed by the update command into a
# release folder and into the per-user install that `cmake --install` lays out, as `make install`
# does under ~/.local.
set -euo pipefail
source "$(dirname "$0")/lib.sh" "$1"
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
keys=$source_dir/tests/testing/update-key
new=$build/tools/mavlet-standin
arch=$(uname -m)
name=mavlet-launcher-1.3.0
tarball=$name-linux-$arch.tar.gz

start_sandbox --updater "$work/updater" --updater-published "$work/published"
plain=$MAVLET_CORE_URL
updater=$(sed -n 's/^updater on //p' "$work/sandbox.out")
[[ $updater == https://127.0.0.1:* ]] || fail "the updater did not start: $(cat "$work/sandbox.err")"
export MAVLET_CORE_URL=$updater SSL_CERT_FILE=$work/updater/authority.pem

made=$("$source_dir/scripts/release-bundle.sh" --launcher "$new" --version 1.3.0 \
  --secret-key "$keys/minisign.key" --public-key "$(base64 -w0 "$keys/minisign.pub")" \
  --url "$updater/releases/" --out "$work/published")
[[ $made == "$work/published/$tarball" ]] || fail "the bundle is $made"
[[ $(ls -A "$work/published" | sort) == "$(printf '%s\n' "$tarball" "$tarball.minisig" manifest.json | sort)" ]] ||
  fail "published: $(ls -A "$work/published")"

# One release folder of regular files and folders: the launcher, its desktop entry, its icons.
listing=$(tar -tvzf "$made" | awk '{print $1, $NF}' | sort -k2)
expected=$(
  echo "drwxr-xr-x $name/"
  echo "drwxr-xr-x $name/icons/"
  for icon in "$source_dir"/config/icons/*.png; do echo "-rw-r--r-- $name/icons/${icon##*/}"; done
  echo "-rw-r--r-- $name/ir.mavlet.launcher.desktop"
  echo "-rwxr-xr-x $name/mavlet-launcher"
)
diff <(echo "$listing") <(sort -k2 <<<"$expected") >&2 || fail "the tarball holds other entries"
jq -e --arg url "$updater/releases/$tarball" --arg sig "$(base64 -w0 "$made.minisig")" \
  --arg platform "linux-$arch" '.version == "1.3.0" and (.pub_date | test("^[0-9-]{10}T[0-9:]{8}Z$"))
    and (.platforms | keys) == [$platform] and .platforms[$platform] == {url: $url, signature: $sig}' \
  "$work/published/manifest.json" >/dev/null || fail "manifest: $(cat "$work/published/manifest.json")"
# Signed with another key than the launcher's, the script refuses.
minisign -G -W -p "$work/other.pub" -s "$work/other.key" >/dev/null
if "$source_dir/scripts/release-bundle.sh" --launcher "$new" --version 1.3.0 \
  --secret-key "$work/other.key" --public-key "$(base64 -w0 "$keys/minisign.pub")" \
  --url "$updater/releases" --out "$work/other" 2>"$work/other.err"; then
  fail "a bundle signed with another key than the launcher's was made"
fi
grep -q "does not match the launcher's update key" "$work/other.err" || fail "$(cat "$work/other.err")"

MAVLET_CORE_URL=$plain control PUT /_sandbox/updater '{"manifest":"published"}' >/dev/null
# install LAUNCHER: the update command replaces LAUNCHER from the published release.
update_at() {
  : >"$work/events"
  start_invoke --launcher "$1"
  send 'update_check'
  expect '"ok":{"available":true,"currentVersion":"1.2.0","version":"1.3.0","notes":null,"pubDate":"'
  send 'update_install {"restart":false}'
  expect '"ok":null'
  stop_invoke
  [[ $(jq -r .payload.phase "$work/events" | uniq | tr '\n' ' ') == "downloading installing done " ]] ||
    fail "install events: $(cat "$work/events")"
}
same() { cmp -s "$1" "$2" || fail "$1 is not $2"; }

# A release folder as a user unpacked an older release: the new one takes its place whole.
release=$work/opt/mavlet-launcher
mkdir -p "$release/icons"
printf '#!/bin/sh\necho old launcher\n' >"$release/mavlet-launcher"
chmod 755 "$release/mavlet-launcher"
printf '[Desktop Entry]\nName=old\n' >"$release/ir.mavlet.launcher.desktop"
echo 'old picture' >"$release/icons/old.png"
update_at "$release/mavlet-launcher"
same "$release/mavlet-launcher" "$new"
[[ $("$release/mavlet-launcher") == 'mavlet-launcher 1.2.0' ]] || fail "the new launcher does not run"
same "$release/ir.mavlet.launcher.desktop" "$source_dir/config/ir.mavlet.launcher.desktop"
for icon in "$source_dir"/config/icons/*.png; do same "$release/icons/${icon##*/}" "$icon"; done
[[ ! -e $release/icons/old.png ]] || fail "the old release's files stayed"
[[ $(ls -A "$work/opt") == mavlet-launcher ]] || fail "left beside the folder: $(ls -A "$work/opt")"

# The per-user install: the launcher in bin/ is replaced alone, the entry and icons stay.
prefix=$work/home/.local
cmake --install "$build" --prefix "$prefix" >/dev/null
launcher=$prefix/bin/mavlet-launcher
shared() { (cd "$prefix/share" && find . -type f -exec sha256sum {} + | sort); }
before=$(shared)
update_at "$launcher"
same "$launcher" "$new"
[[ $(stat -c %a "$launcher") == 755 && $("$launcher") == 'mavlet-launcher 1.2.0' ]] ||
  fail "the installed launcher was not replaced by a runnable new one"
[[ $(shared) == "$before" ]] || fail "the desktop entry or the icons changed"
[[ $(ls -A "$prefix/bin") == mavlet-launcher ]] || fail "left beside it: $(ls -A "$prefix/bin")"
echo "bundle road: ok"
