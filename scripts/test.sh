#!/usr/bin/env bash
# Every test of the project: formatting, the core's tests in the optimised and the sanitizer build,
# and the interface's tests when the interface is present: in Chromium against a fake bridge, then
# in the real launcher's window.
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
  # The launcher just built, in its own window, driven through WebKitWebDriver.
  echo "== the interface in the real window"
  npm run --silent window
fi
