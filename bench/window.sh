#!/usr/bin/env bash
# The launcher's window as a user meets it, in the real window (bench/window/window.bench.ts):
# frames on home, a typed key on screen in four fields, the CPU at rest on home and hidden to the
# tray beside the trivial page, and the memory over a session of 200 route changes. Prints the
# figures with their targets; exits 1 when one is missed.
#
# Usage: bench/window.sh [BUILD_DIR]   (the window suite's build: build/ of `make build`)
#   BENCH_WINDOW_PARTS=keys,memory bench/window.sh    only those parts (frames, keys, memory, rest)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
for tool in mavlet-window-probe mavlet-tray-host mavlet-trivial-page mavlet-launcher mavlet-sandbox; do
  [[ -x $build/$tool ]] || { echo "build first: make build" >&2; exit 2; }
done
report=$(mktemp)
trap 'rm -f "$report"' EXIT
cd "$here/.."
if ! MAVLET_BENCH_REPORT=$report npx vitest run --project bench >"$report.log" 2>&1; then
  cat "$report.log" >&2
  rm -f "$report.log"
  exit 1
fi
rm -f "$report.log"
jq -r '.lines[]' "$report"
[[ $(jq -r '.missed' "$report") == 0 ]]
