#!/usr/bin/env bash
# Start-up and memory of the launcher against the least a WebKitGTK program can be
# (mavlet-trivial-page: one window, one view, one small page from its own scheme), in the same run,
# in a desktop of its own (Xvfb, a private bus, an unlocked keyring):
#
#   start-up  exec to the first picture of the window that shows its settled first screen (the
#             sign-in screen; the trivial page's text), as the X server delivers it
#   memory    proportional set size of the program's processes (UI, web and network process)
#             idle on that screen 10 s after the start
#
# Each program starts once to warm the caches, then five times, in turns; the medians count.
# Targets: at most 0.2 s and 40 MB above the trivial page. Then the sizes of the interface's
# files, raw and Brotli, against the budget of the whole interface (835,000 and 219,000 bytes).
# Exits 1 when a target is missed.
#
# Usage: bench/startup.sh [BUILD_DIR]
#   BENCH_STARTS=3 bench/startup.sh    fewer starts
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
if [[ -z ${MAVLET_BENCH_INSIDE:-} ]]; then
  for tool in mavlet-paint-probe mavlet-trivial-page mavlet-launcher; do
    [[ -x $build/$tool ]] || { echo "build first: make build" >&2; exit 2; }
  done
  MAVLET_BENCH_INSIDE=1 exec "$here/../tests/support/desktop-session.sh" \
    "$here/../tests/support/with-secret-service.sh" "$0" "$build" \
    2> >(grep -v --line-buffered -e '^dbus-daemon' -e 'SpiRegistry' >&2)
fi

starts=${BENCH_STARTS:-5}
settle=10
# A settled screen: no cell of 20 x 20 pixels further than this from the last picture, on average
# per colour channel (0 to 255). Below what the eye tells apart; above the noise of a blur.
match=1.0
# The launcher never reaches the service on its sign-in screen; an address nothing answers keeps
# it from ever trying the real one.
export MAVLET_CORE_URL=http://127.0.0.1:9
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One start: "MS KIB" (the first picture of the settled screen, the memory after settling), and
# the probe's whole report in $work/NAME-N.txt.
start() { # NAME PROGRAM N
  local out=$work/$1-$3.txt
  "$build/mavlet-paint-probe" --settle "$settle" -- "$2" >"$out"
  awk -v tolerance="$match" '
    $1 == "frame" && $5 == 0 && $4 <= tolerance && first == "" { first = $2 }
    $1 == "pss-total" { pss = $2 }
    END { if (first == "") first = "nan"; print first, pss }' "$out"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

start trivial "$build/mavlet-trivial-page" 0 >/dev/null
start launcher "$build/mavlet-launcher" 0 >/dev/null
for n in $(seq "$starts"); do
  start trivial "$build/mavlet-trivial-page" "$n" >>"$work/trivial"
  start launcher "$build/mavlet-launcher" "$n" >>"$work/launcher"
done

missed=0
report() { # WHAT UNIT TRIVIAL LAUNCHER TARGET
  local over verdict=ok
  over=$(awk -v a="$4" -v b="$3" 'BEGIN { printf "%.2f", a - b }')
  awk -v o="$over" -v t="$5" 'BEGIN { exit !(o <= t) }' || { verdict=MISSED; missed=1; }
  printf '%-34s trivial page %8.2f %s   launcher %8.2f %s   over %7.2f %s (target <= %s)  %s\n' \
    "$1" "$3" "$2" "$4" "$2" "$over" "$2" "$5" "$verdict"
}
ms_trivial=$(cut -d' ' -f1 "$work/trivial" | median)
ms_launcher=$(cut -d' ' -f1 "$work/launcher" | median)
mb_trivial=$(cut -d' ' -f2 "$work/trivial" | median | awk '{ printf "%.1f", $1 * 1024 / 1e6 }')
mb_launcher=$(cut -d' ' -f2 "$work/launcher" | median | awk '{ printf "%.1f", $1 * 1024 / 1e6 }')
echo "median of $starts starts each (after one warm-up start):"
report "exec to first paint of first screen" s "$(awk -v v="$ms_trivial" 'BEGIN { print v / 1000 }')" \
  "$(awk -v v="$ms_launcher" 'BEGIN { print v / 1000 }')" 0.2
report "PSS idle after ${settle} s" MB "$mb_trivial" "$mb_launcher" 40

# Where the memory is, process by process, in the last start of each.
for name in trivial launcher; do
  awk -v who="$name" '$1 == "pss" { printf "  %-8s %-16s %7.1f MB\n", who, $3, $4 * 1024 / 1e6 }' \
    "$work/$name-$starts.txt"
done

# The interface's files as the launcher embeds them. The main script holds the whole interface;
# its budget is for when every screen is in.
dist=$here/../app/dist
if [[ -d $dist ]]; then
  echo "the interface's files, raw and Brotli (quality 11), in bytes:"
  raw_total=0 packed_total=0
  while IFS= read -r file; do
    raw=$(stat -c %s "$file")
    packed=$(brotli -c -q 11 "$file" | wc -c)
    raw_total=$((raw_total + raw)) packed_total=$((packed_total + packed))
    note=""
    if [[ $file == */assets/index-*.js ]]; then
      note="budget 835000 219000"
      if ((raw > 835000 || packed > 219000)); then note+="  MISSED"; missed=1; else note+="  ok"; fi
    fi
    printf '  %-56s %9d %9d  %s\n' "/${file#"$dist"/}" "$raw" "$packed" "$note"
  done < <(find "$dist" -type f | sort)
  printf '  %-56s %9d %9d\n' "all files" "$raw_total" "$packed_total"
fi
exit "$missed"
