#!/usr/bin/env bash
# The benchmarks of the project (`make bench`); each prints its own figures and targets.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "== pack download"
bench/download.sh build "${BENCH_PACK_MIB:-1024}" "${BENCH_RUNS:-3}"
echo "== install and revert"
bench/install_bench.sh build
