#!/usr/bin/env bash
# Start-up and memory of the launcher against the least a WebKitGTK program can be
# (mavlet-trivial-page: one window, one view, one small page from its own scheme, painted by the
# launcher's own choice of painting), in the same run, in a desktop of its own (Xvfb, a private
# bus, an unlocked keyring), as the X server delivers the window's pictures:
#
#   first paint  exec to the first picture of the screen: the trivial page's text (the first
#                picture that is more than the window's plain background); the launcher's sign-in
#                screen, its glows and its card fading in (the first picture drawn over at least a
#                tenth of the window: the boot screen before it, a spinner and a line, is not)
#   settled      exec to the first picture of the settled screen (the entrance animations done)
#   memory       proportional set size of the program's processes (UI, web and network process)
#                idle on that screen 10 s after the start: signed out on the sign-in screen, and
#                signed in on home (the local service behind it, the session in the keyring)
#   painting     how each side's web process painted: Skia on the CPU or through GL, and with
#                composited layers or each page in one picture
#
# Each program starts once to warm the caches, then five times, in turns; the medians count.
# Targets over the trivial page: first paint at most 0.2 s, the sign-in screen settled at most
# 0.5 s, memory at most 40 MB on either screen. The two sides are compared only when they painted
# alike: a page painted another way is no anchor, and the run fails then. Then the sizes of the
# interface's files, raw and Brotli, with the main script and the sum of all scripts, which is
# held to the budget of the whole interface (835,000 and 219,000 bytes). Exits 1 when a target is
# missed.
#
# Usage: bench/startup.sh [BUILD_DIR]
#   BENCH_STARTS=3 bench/startup.sh    fewer starts
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
if [[ -z ${MAVLET_BENCH_INSIDE:-} ]]; then
  for tool in mavlet-paint-probe mavlet-trivial-page mavlet-launcher mavlet-sandbox mavlet-invoke; do
    [[ -x $build/$tool ]] || { echo "build first: make build" >&2; exit 2; }
  done
  MAVLET_BENCH_INSIDE=1 exec "$here/../tests/testing/desktop-session.sh" \
    "$here/../tests/testing/with-secret-service.sh" "$0" "$build" \
    2> >(grep -v --line-buffered -e '^dbus-daemon' -e 'SpiRegistry' >&2)
fi

starts=${BENCH_STARTS:-5}
settle=10
# A settled screen: no cell of 20 x 20 pixels further than this from the last picture, on average
# per colour channel (0 to 255). Below what the eye tells apart; above the noise of a blur.
match=1.0
# How much of the window a picture must cover to be the screen itself, for each program.
declare -A screen_cover=([trivial]=0 [launcher]=0.1 [home]=0.1)
# Signed out, the launcher never reaches the service; an address nothing answers keeps it from
# ever trying the real one.
export MAVLET_CORE_URL=http://127.0.0.1:9
work=$(mktemp -d)
service=""
trap '[[ -n $service ]] && kill "$service" 2>/dev/null; rm -rf "$work"' EXIT

# One start: "FIRST SETTLED KIB" (milliseconds to the first drawn picture and to the settled one,
# the memory after settling), and the probe's whole report in $work/NAME-N.txt.
start() { # NAME PROGRAM N
  local out=$work/$1-$3.txt
  "$build/mavlet-paint-probe" --settle "$settle" -- "$2" >"$out"
  awk -v tolerance="$match" -v cover="${screen_cover[$1]}" '
    $1 == "frame" && $5 == 0 && $6 >= cover && first == "" { first = $2 }
    $1 == "frame" && $5 == 0 && $4 <= tolerance && settled == "" { settled = $2 }
    $1 == "pss-total" { pss = $2 }
    END { if (first == "") first = settled = "nan"; print first, settled, pss }' "$out"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

start trivial "$build/mavlet-trivial-page" 0 >/dev/null
start launcher "$build/mavlet-launcher" 0 >/dev/null
for n in $(seq "$starts"); do
  start trivial "$build/mavlet-trivial-page" "$n" >>"$work/trivial"
  start launcher "$build/mavlet-launcher" "$n" >>"$work/launcher"
done

# Signed in: the local service with its demo data, and the demo account's session in the keyring,
# where the launcher finds it at start and opens on home.
"$build/mavlet-sandbox" --port 0 >"$work/service.log" 2>&1 &
service=$!
for _ in $(seq 200); do
  grep -q '^listening on ' "$work/service.log" && break
  sleep 0.025
done
MAVLET_CORE_URL=$(sed -n 's/^listening on //p' "$work/service.log" | head -n1)
[[ -n $MAVLET_CORE_URL ]] || { echo "the local service did not start" >&2; exit 1; }
echo 'auth_login {"args":{"email":"demo@example.com","password":"demo-pass"}}' |
  "$build/mavlet-invoke" --store system | grep -q '"ok"' || { echo "cannot sign in" >&2; exit 1; }
start home "$build/mavlet-launcher" 0 >/dev/null
for n in $(seq "$starts"); do
  start home "$build/mavlet-launcher" "$n" >>"$work/home"
done

missed=0
# How a start's web process painted: "cpu flat", "gpu layers", ...
painting_of() { awk '$1 == "painting" { print $3, $4; exit }' "$work/$1-$starts.txt"; }
describe_painting() {
  case $1 in
    "cpu flat") echo "on the CPU (Skia raster), each page in one picture, no composited layers" ;;
    "cpu layers") echo "on the CPU (Skia raster), layers composited through GL" ;;
    "gpu layers") echo "through GL (Skia on the GPU), layers composited through GL" ;;
    *) echo "$1" ;;
  esac
}
echo "how each side's web process painted, in the last start:"
alike=1
for name in trivial launcher home; do
  printf '  %-8s %s\n' "$name" "$(describe_painting "$(painting_of "$name")")"
  [[ $(painting_of "$name") == "$(painting_of trivial)" ]] || alike=0
done
if ((alike == 0)); then
  echo "  NOT COMPARED: the trivial page painted otherwise than the launcher, so it is no anchor"
  missed=1
fi

report() { # WHAT UNIT TRIVIAL LAUNCHER [TARGET]
  local over verdict=""
  over=$(awk -v a="$4" -v b="$3" 'BEGIN { printf "%.2f", a - b }')
  if [[ -n ${5:-} ]]; then
    if ((alike == 0)); then
      verdict="(target <= $5)  not compared"
    elif awk -v o="$over" -v t="$5" 'BEGIN { exit !(o <= t) }'; then
      verdict="(target <= $5)  ok"
    else
      verdict="(target <= $5)  MISSED"
      missed=1
    fi
  fi
  printf '  %-22s trivial page %7.2f %s   launcher %7.2f %s   over %7.2f %s  %s\n' \
    "$1" "$3" "$2" "$4" "$2" "$over" "$2" "$verdict"
}
column() { cut -d' ' -f"$2" "$work/$1" | median; }
seconds() { awk -v v="$1" 'BEGIN { printf "%.3f", v / 1000 }'; }
megabytes() { awk -v v="$1" 'BEGIN { printf "%.1f", v * 1024 / 1e6 }'; }
echo "medians of $starts starts each, after one warm-up start:"
report "first paint" s "$(seconds "$(column trivial 1)")" "$(seconds "$(column launcher 1)")" 0.2
report "settled" s "$(seconds "$(column trivial 2)")" "$(seconds "$(column launcher 2)")" 0.5
report "memory (PSS) sign-in" MB "$(megabytes "$(column trivial 3)")" "$(megabytes "$(column launcher 3)")" 40
report "memory (PSS) home" MB "$(megabytes "$(column trivial 3)")" "$(megabytes "$(column home 3)")" 40

echo "where the memory is, process by process, in the last start of each:"
for name in trivial launcher home; do
  awk -v who="$name" '$1 == "pss" {
      printf "  %-8s %-16s %7.1f MB, %5.1f MB of it anonymous\n", who, $3, $4 * 1024 / 1e6, $5 * 1024 / 1e6 }' \
    "$work/$name-$starts.txt"
done

# The interface's files as the launcher embeds them. The budget is for the scripts of the whole
# interface (the main script holds nearly all of it), once every screen is in.
dist=$here/../app/dist
if [[ -d $dist ]]; then
  echo "the interface's files, raw and Brotli (quality 11), in bytes:"
  raw_total=0 packed_total=0 raw_scripts=0 packed_scripts=0 raw_main=0 packed_main=0
  while IFS= read -r file; do
    raw=$(stat -c %s "$file")
    packed=$(brotli -c -q 11 "$file" | wc -c)
    raw_total=$((raw_total + raw)) packed_total=$((packed_total + packed))
    if [[ $file == *.js ]]; then raw_scripts=$((raw_scripts + raw)) packed_scripts=$((packed_scripts + packed)); fi
    if [[ $file == */assets/index-*.js ]]; then raw_main=$raw packed_main=$packed; fi
    printf '  %-56s %9d %9d\n' "/${file#"$dist"/}" "$raw" "$packed"
  done < <(find "$dist" -type f | sort)
  printf '  %-56s %9d %9d\n' "all files" "$raw_total" "$packed_total"
  printf '  %-56s %9d %9d\n' "the main script" "$raw_main" "$packed_main"
  verdict="ok"
  if ((raw_scripts > 835000 || packed_scripts > 219000)); then verdict="MISSED"; missed=1; fi
  printf '  %-56s %9d %9d  (budget <= 835000 219000)  %s\n' "all scripts" "$raw_scripts" "$packed_scripts" "$verdict"
fi
exit "$missed"
