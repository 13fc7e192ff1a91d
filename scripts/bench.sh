#!/usr/bin/env bash
# The benchmarks of the project (`make bench`); each prints its own figures and targets and exits 1
# when it misses one. All of them run either way; the run fails when any missed.
set -uo pipefail
cd "$(dirname "$0")/.."
status=0
echo "== pack download"
bench/download.sh build "${BENCH_PACK_MIB:-1024}" "${BENCH_RUNS:-3}" || status=1
echo "== install and revert"
bench/install_bench.sh build || status=1
echo "== start-up and memory of the launcher's window"
bench/startup.sh build || status=1
echo "== the launcher's window: frames, keys, rest and memory over a session"
bench/window.sh build || status=1
exit "$status"
