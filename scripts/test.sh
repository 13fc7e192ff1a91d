#!/usr/bin/env bash
# Every test of the project: formatting, the core's tests in the optimised and the sanitizer build,
# and the interface's tests when the interface is present.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "== format check"
scripts/format.sh check
echo "== core tests"
ctest --preset dev
echo "== core tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ctest --preset asan
if [[ -f package.json ]]; then
  # `make` has just built the interface (app/dist) when its sources changed.
  echo "== interface tests"
  npm run --silent check
fi
