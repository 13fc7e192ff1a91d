#!/usr/bin/env bash
# Download benchmark: one 1 GiB pack from the local pack host, downloaded and verified by the
# launcher's core (mavlet-invoke), against `curl -o` of the same address from the same host and
# `openssl dgst -sha256` (the fastest SHA-256 of this machine) of the same file, in the same run.
# Reports the wall times, the ratio of the core's time to curl's (target: at most 1.10: the hash
# runs beside the transfer instead of adding its time to it) and the core's peak memory (target:
# under 64 MiB). Exits 1 when a target is missed.
#
# Usage: bench/download.sh BUILD_DIR [PACK_MIB] [RUNS]
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
mib=${2:-1024}
runs=${3:-3}
work=$(mktemp -d)
cleanup() {
  [[ -n ${sandbox_pid:-} ]] && kill "$sandbox_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

"$build/mavlet-sandbox" --port 0 --bench-pack-mib "$mib" >"$work/sandbox.out" 2>&1 &
sandbox_pid=$!
for _ in $(seq 600); do
  grep -q '^listening on ' "$work/sandbox.out" && break
  sleep 0.05
done
export MAVLET_CORE_URL=$(sed -n 's/^listening on //p' "$work/sandbox.out")
[[ -n $MAVLET_CORE_URL ]] || { cat "$work/sandbox.out"; exit 1; }

# The same address the core gets: a ticket of the demo account for the release "bench".
token=$(curl -sS -H 'Content-Type: application/json' \
  -d '{"email":"demo@example.com","password":"demo-pass"}' "$MAVLET_CORE_URL/api/v1/auth/login" |
  jq -r .data.accessToken)
ticket() {
  curl -sS -H "Authorization: Bearer $token" -H 'Content-Type: application/json' \
    -d '{"version":"bench"}' "$MAVLET_CORE_URL/api/v1/downloads/demo-game/url"
}
url=$(ticket | jq -r .data.url)
size=$(ticket | jq -r .data.sizeBytes)

printf 'auth_login {"args":{"email":"demo@example.com","password":"demo-pass"}}\n' >"$work/commands"
printf 'download_start {"productId":"demo-game","version":"bench"}\n' >>"$work/commands"

wall() { sed -n 's/^# wall_ms=\([0-9.]*\) .*/\1/p' "$1"; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

: >"$work/curl.ms"
: >"$work/sha.ms"
: >"$work/core.ms"
: >"$work/core.rss"
for run in $(seq "$runs"); do
  rm -f "$work/curl.bin"
  "$build/mavlet-measure" -- curl -sS -o "$work/curl.bin" "$url" >"$work/curl.out"
  wall "$work/curl.out" >>"$work/curl.ms"
  "$build/mavlet-measure" -- openssl dgst -sha256 "$work/curl.bin" >"$work/sha.out"
  wall "$work/sha.out" >>"$work/sha.ms"
  rm -f "$work/curl.bin"

  rm -rf "$work/data"
  "$build/mavlet-measure" --stdin "$work/commands" -- \
    "$build/mavlet-invoke" --data-dir "$work/data" >"$work/core.out"
  grep -q '"state":"done"' "$work/core.out" || { tail -n 5 "$work/core.out"; exit 1; }
  # From the answer of download_start to the "done" event: the download and its verification.
  started=$(grep -m1 '"command":"download_start"' "$work/core.out" | cut -f1)
  done_at=$(grep -m1 '"state":"done"' "$work/core.out" | cut -f1)
  awk -v a="$started" -v b="$done_at" 'BEGIN { printf "%.1f\n", b - a }' >>"$work/core.ms"
  sed -n 's/.* max_rss_kib=\([0-9]*\) .*/\1/p' "$work/core.out" >>"$work/core.rss"
  sha=$(openssl dgst -sha256 -r "$work/data/downloads/demo-game/bench/pack.mpk" | cut -d' ' -f1)
  [[ $(jq -r .sha256 "$work/data/downloads/demo-game/bench/pack.mpk.json") == "$sha" ]] ||
    { echo "the downloaded pack does not match its description"; exit 1; }
  rm -rf "$work/data"
done

curl_ms=$(median <"$work/curl.ms")
sha_ms=$(median <"$work/sha.ms")
core_ms=$(median <"$work/core.ms")
rss_kib=$(sort -n "$work/core.rss" | tail -n1)
awk -v size="$size" -v runs="$runs" -v curl="$curl_ms" -v sha="$sha_ms" -v core="$core_ms" \
  -v rss="$rss_kib" 'BEGIN {
  printf "pack: %.0f MiB from the local pack host, median of %d runs\n", size / 1048576, runs
  printf "  curl -o              %8.0f ms  %7.1f MiB/s\n", curl, size / 1048576 / (curl / 1000)
  printf "  openssl dgst -sha256 %8.0f ms  %7.1f MiB/s\n", sha, size / 1048576 / (sha / 1000)
  printf "  core download+verify %8.0f ms  %7.1f MiB/s\n", core, size / 1048576 / (core / 1000)
  printf "ratio core / curl: %.3f (target <= 1.10)\n", core / curl
  printf "ratio core / (curl + openssl): %.3f (for scale: hashing after the transfer)\n", core / (curl + sha)
  printf "peak memory of the core: %.1f MiB (target < 64 MiB)\n", rss / 1024
  exit !(core / curl <= 1.10 && rss / 1024 < 64)
}'
