#!/usr/bin/env bash
# Makes the release bundle the launcher's self-update installs, from a launcher that is already
# built (`make bundle` builds the release preset and calls this):
#
#   release-bundle.sh --launcher FILE --version VERSION --secret-key FILE --url BASE --out DIR
#                     [--public-key BASE64] [--notes FILE] [--arch ARCH]
#
# DIR receives the gzip tarball mavlet-launcher-VERSION-linux-ARCH.tar.gz (one release folder:
# the launcher, its desktop entry and its icons), its minisign signature (.minisig, made with the
# secret key; minisign asks for the key's password), and manifest.json, the update manifest that
# names the tarball at BASE/NAME with the signature in Base64. With --public-key (the launcher's
# MAVLET_UPDATE_PUBKEY) the signature is checked against it first: a bundle signed with any other
# key would be refused by every launcher it is offered to.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  sed -n '5,6p' "$0" | sed 's/^# *//' >&2
  exit 2
}
fail() {
  echo "release-bundle: $*" >&2
  exit 1
}

launcher='' version='' secret_key='' url='' out='' public_key='' notes='' arch=$(uname -m)
while (($#)); do
  (($# >= 2)) || usage
  case $1 in
    --launcher) launcher=$2 ;;
    --version) version=$2 ;;
    --secret-key) secret_key=$2 ;;
    --url) url=${2%/} ;;
    --out) out=$2 ;;
    --public-key) public_key=$2 ;;
    --notes) notes=$2 ;;
    --arch) arch=$2 ;;
    *) usage ;;
  esac
  shift 2
done
[[ -n $launcher && -n $version && -n $secret_key && -n $url && -n $out ]] || usage
[[ -x $launcher ]] || fail "no launcher at $launcher"
[[ -f $secret_key ]] || fail "no secret key at $secret_key"
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+([-+][0-9A-Za-z.+-]*)?$ ]] || fail "not a version: $version"
[[ $url == https://* ]] || fail "the launcher downloads its updates over https only, not from $url"
[[ -z $notes || -f $notes ]] || fail "no notes at $notes"

name=mavlet-launcher-$version
tarball=$name-linux-$arch.tar.gz
mkdir -p "$out"
stage=$(mktemp -d "$out/.stage.XXXXXX")
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/$name/icons"
install -m 0755 "$launcher" "$stage/$name/mavlet-launcher"
install -m 0644 config/ir.mavlet.launcher.desktop "$stage/$name/"
install -m 0644 config/icons/*.png "$stage/$name/icons/"
# Regular files and folders only, owned by no one in particular: the updater takes nothing else.
tar --create --gzip --format=ustar --sort=name --owner=0 --group=0 --numeric-owner \
  --mode=u+rwX,go=rX \
  --file="$stage/$tarball" --directory="$stage" "$name"

minisign -S -s "$secret_key" -m "$stage/$tarball" -x "$stage/$tarball.minisig" >/dev/null
if [[ -n $public_key ]]; then
  base64 -d <<<"$public_key" >"$stage/release.pub" 2>/dev/null || fail "--public-key is not Base64"
  minisign -V -q -p "$stage/release.pub" -m "$stage/$tarball" -x "$stage/$tarball.minisig" ||
    fail "the bundle's signature does not match the launcher's update key: wrong secret key?"
fi

jq -n --arg version "$version" --arg platform "linux-$arch" --arg url "$url/$tarball" \
  --arg signature "$(base64 -w0 "$stage/$tarball.minisig")" \
  --arg date "$(date -u +%Y-%m-%dT%H:%M:%SZ)" --rawfile notes "${notes:-/dev/null}" \
  '{version: $version, pub_date: $date, platforms: {($platform): {url: $url, signature: $signature}}}
   + (if $notes == "" then {} else {notes: $notes} end)' >"$stage/manifest.json"
mv "$stage/$tarball" "$stage/$tarball.minisig" "$stage/manifest.json" "$out/"
echo "$out/$tarball"
