#!/usr/bin/env bash
# Every test of the project, each run once: formatting, the sanitizer build and the core's tests in
# it, and the interface's tests when the interface is present (in Chromium against a fake bridge,
# then in the real launcher's window, the sanitizer build's launcher). Ends with what each phase
# cost in wall and CPU time.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

phases=()
started=$(date +%s.%N)
# The CPU seconds the run has cost so far. Every process the script starts stays in a control
# group of the script's own whoever its parent ends up being: a desktop's display, bus and web
# processes outlive the processes that started them, so the times of the processes waited for
# would miss them. Where no group can be made (not root), those times are all there is.
cpu_group="" cpu_file=""
for root in /sys/fs/cgroup /sys/fs/cgroup/unified /sys/fs/cgroup/cpuacct; do
  if [[ -f $root/cgroup.controllers ]]; then file=cpu.stat
  elif [[ -f $root/cpuacct.usage ]]; then file=cpuacct.usage
  else continue; fi
  mkdir "$root/mavlet-test-$$" 2>/dev/null || continue
  if echo $$ 2>/dev/null >"$root/mavlet-test-$$/cgroup.procs"; then
    cpu_group=$root/mavlet-test-$$ cpu_file=$root/mavlet-test-$$/$file
    break
  fi
  rmdir "$root/mavlet-test-$$"
done
ticks=$(getconf CLK_TCK)
cpu_so_far() {
  case $cpu_file in
    *cpu.stat) awk '$1 == "usage_usec" { print $2 / 1e6 }' "$cpu_file" ;;
    *cpuacct.usage) awk '{ print $1 / 1e9 }' "$cpu_file" ;;
    # The children's times of the script's own process, read from outside it (a command
    # substitution is a subshell, whose `times` would count only its own children).
    *) awk -v t="$ticks" '{ sub(/^.*\) /, ""); print ($14 + $15) / t }' "/proc/$$/stat" ;;
  esac
}
run_cpu0=$(cpu_so_far)
phase() {  # NAME COMMAND...
  local name=$1 wall0 cpu0
  shift
  echo "== $name"
  wall0=$(date +%s.%N)
  cpu0=$(cpu_so_far)
  "$@"
  phases+=("$(awk -v n="$name" -v w0="$wall0" -v w1="$(date +%s.%N)" -v c0="$cpu0" -v c1="$(cpu_so_far)" \
    'BEGIN { printf "%-34s %7.1f s wall %8.1f s CPU", n, w1 - w0, c1 - c0 }')")
}
summary() {
  local status=$? line
  local counted="every process of the run"
  [[ -n $cpu_group ]] || counted="the processes waited for, without any they left running"
  echo "== what it cost ($jobs cores; CPU of $counted)"
  for line in "${phases[@]}"; do echo "  $line"; done
  awk -v w0="$started" -v w1="$(date +%s.%N)" -v c0="$run_cpu0" -v c1="$(cpu_so_far)" \
    'BEGIN { printf "  %-34s %7.1f s wall %8.1f s CPU (%.1f min, %.1f CPU-min)\n", "in all", w1 - w0, c1 - c0, (w1 - w0) / 60, (c1 - c0) / 60 }'
  ((status == 0)) || echo "  (stopped by a failure in the phase after the last one above)"
  if [[ -n $cpu_group ]]; then
    echo $$ 2>/dev/null >"$(dirname "$cpu_group")/cgroup.procs" && rmdir "$cpu_group" 2>/dev/null || true
  fi
  return "$status"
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
