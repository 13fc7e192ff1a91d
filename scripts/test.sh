#!/usr/bin/env bash
# Every test of the project, each run once: formatting, the sanitizer build and the core's tests in
# it, and the interface's tests when the interface is present (in Chromium against a fake bridge,
# then in the real launcher's window, the sanitizer build's launcher). Ends with what each phase
# cost in wall and CPU time, the CPU time of every process the phase waited for.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

phases=()
started=$(date +%s.%N)
# User and system seconds of every process this script has waited for so far, and of theirs:
# the children's times of the script's own process, read from outside it (a command substitution
# is a subshell, whose `times` would count only its own children).
ticks=$(getconf CLK_TCK)
children_cpu() {
  awk -v t="$ticks" '{ sub(/^.*\) /, ""); print ($14 + $15) / t }' "/proc/$$/stat"
}
phase() {  # NAME COMMAND...
  local name=$1 wall0 cpu0
  shift
  echo "== $name"
  wall0=$(date +%s.%N)
  cpu0=$(children_cpu)
  "$@"
  phases+=("$(awk -v n="$name" -v w0="$wall0" -v w1="$(date +%s.%N)" -v c0="$cpu0" -v c1="$(children_cpu)" \
    'BEGIN { printf "%-34s %7.1f s wall %8.1f s CPU", n, w1 - w0, c1 - c0 }')")
}
summary() {
  local status=$?
  echo "== what it cost ($jobs cores)"
  local line
  for line in "${phases[@]}"; do echo "  $line"; done
  awk -v w0="$started" -v w1="$(date +%s.%N)" -v c="$(children_cpu)" \
    'BEGIN { printf "  %-34s %7.1f s wall %8.1f s CPU (%.1f min, %.1f CPU-min)\n", "in all", w1 - w0, c, (w1 - w0) / 60, c / 60 }'
  ((status == 0)) || echo "  (stopped by a failure in the phase after the last one above)"
}
trap summary EXIT

phase "set-up" scripts/setup-deps.sh
phase "build (sanitizers)" make --no-print-directory build-asan
phase "format check" scripts/format.sh check
phase "core tests (sanitizers)" ctest --preset asan --parallel "$jobs"
if [[ -f package.json ]]; then
  phase "interface: types, format, lint" npm run --silent static
  phase "interface: unit tests" npm run --silent unit
  phase "interface: in Chromium" npm run --silent browser
  # The launcher just built, in its own window, driven through WebKitWebDriver.
  phase "interface: in the real window" env MAVLET_BUILD="$PWD/build/asan" npm run --silent window
fi
