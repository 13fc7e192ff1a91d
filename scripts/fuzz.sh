#!/usr/bin/env bash
# Builds the fuzz targets for libFuzzer (the "fuzz" preset: clang with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for FUZZ_SECONDS (default 60) from its seed corpus in
# fuzz/corpus/NAME. New inputs the fuzzer finds go to build/fuzzer/corpus/NAME (the seeds in the
# tree are never written); a crash, leak, sanitizer report or failed property is kept as
# build/fuzzer/crashes/NAME-* and makes the script fail. FUZZ_TARGETS="a b" runs only those.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
out=build/fuzzer
targets=${FUZZ_TARGETS:-$(sed -n 's/^mavlet_fuzz_target(\([a-z0-9_]*\).*/\1/p' fuzz/CMakeLists.txt)}
failed=()
for target in $targets; do
  mkdir -p "$out/corpus/$target" "$out/crashes" "$out/logs"
  log="$out/logs/$target.log"
  echo "== $target: ${seconds} s"
  # -rss_limit_mb: the targets hold small inputs; far more memory than that is itself a fault.
  if "$out/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -dict=fuzz/json.dict -print_final_stats=1 -artifact_prefix="$out/crashes/$target-" \
    "$out/corpus/$target" "fuzz/corpus/$target" >"$log" 2>&1; then
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)|^#[0-9]+.*DONE' "$log" | tr '\n' ' '
    echo
  else
    echo "FAILED: see $log"
    tail -n 30 "$log"
    failed+=("$target")
  fi
done
if ((${#failed[@]})); then
  echo "fuzz targets with findings: ${failed[*]}"
  exit 1
fi
