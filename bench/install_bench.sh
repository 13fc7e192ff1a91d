#!/usr/bin/env bash
# Install and revert against the plain tools doing the same work, in the same run, on the same disk:
#
#   install  mavlet-invoke install_start   vs  openssl dgst -sha256 of the pack (the fastest
#                                              SHA-256 of this machine)
#                                              + cp of the replaced files' new bytes
#                                              + sync
#   revert   mavlet-invoke install_revert  vs  cp --reflink=auto of the backups back
#
# for (a) a pack replacing many small files and (b) a pack replacing two large files. Targets:
# install at most 1.2 times its tools for the small files and 1.25 times for the large ones (the
# install's own work beyond theirs: the backups, the journal and the checks of every path), revert
# at most 1.1 times. Exits 1 when a target is missed.
#
# Usage: bench/install_bench.sh [BUILD_DIR]        10,000 small files, two 1 GiB files
#   SMALL_FILES=2000 BIG_MIB=64 bench/install_bench.sh    a quick run
#   BENCH_DIR=/some/disk bench/install_bench.sh            where the copies go (not tmpfs)
#   BENCH_RUNS=5 bench/install_bench.sh                    rounds; each side's best counts (3)
#
# The backups are second names (hard links) of the originals where the game folder and the
# application folder share a file system, as here; elsewhere they are copies.
set -euo pipefail
build=$(cd "${1:-$(dirname "$0")/../build}" && pwd)
invoke="$build/mavlet-invoke"
[[ -x $invoke ]] || { echo "build first: make build" >&2; exit 2; }
small_files=${SMALL_FILES:-10000}
big_mib=${BIG_MIB:-1024}
runs=${BENCH_RUNS:-3}
work=$(mktemp -d "${BENCH_DIR:-/var/tmp}/mavlet-install-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
missed=0

now() { date +%s.%N; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
within() { awk -v r="$1" -v t="$2" 'BEGIN { exit !(r <= t) }'; }
least() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "inf" || b < a) ? b : a }'; }

# Times "$@" (its output dropped) after everything earlier is on disk, so that no run pays for
# another's writes.
timed() {
  sync
  local start end
  start=$(now)
  "$@" >/dev/null
  end=$(now)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }'
}

baseline_install() {  # pack game new-files
  openssl dgst -sha256 "$1"
  cp -r "$3/Data" "$2/"
  sync
}

baseline_revert() {  # backups game
  cp -r --reflink=auto "$1/Data" "$2/"
}

run_invoke() {  # data commands
  local out
  out=$("$invoke" --data-dir "$1" <<<"$2")
  grep -q '"ok":null' <<<"$out" || { echo "mavlet-invoke failed: $(tail -n 1 <<<"$out")" >&2; exit 1; }
}

# One case: $1 its name, the game in $work/source (Data/... replaced, game.bin kept), the pack's
# files in $work/packed with their install.ini. Each side's best of $runs rounds counts.
measure() {
  local name=$1 data="$work/data" pack
  pack="$data/downloads/bench/1.0/pack.mpk"
  mkdir -p "$(dirname "$pack")"
  (cd "$work/packed" && zip -q -r -1 "$pack" .)
  printf '{\n  "sha256": "%s"\n}' "$(openssl dgst -sha256 -r "$pack" | cut -d' ' -f1)" >"$pack.json"
  local install="install_start {\"productId\":\"bench\",\"version\":\"1.0\",\"gameDir\":\"$work/ours\"}"
  local best_ours=inf best_base=inf best_ours_r=inf best_base_r=inf t
  for ((round = 0; round < runs; round++)); do
    rm -rf "$work/ours" "$work/theirs" "$work/their-backups"
    cp -r "$work/source" "$work/ours"
    cp -r "$work/source" "$work/theirs"
    mkdir -p "$work/their-backups"
    cp -r "$work/source/Data" "$work/their-backups/"
    cat "$pack" >/dev/null  # both sides read it warm
    t=$(timed baseline_install "$pack" "$work/theirs" "$work/packed")
    best_base=$(least "$best_base" "$t")
    t=$(timed run_invoke "$data" "$install")
    best_ours=$(least "$best_ours" "$t")
    t=$(timed baseline_revert "$work/their-backups" "$work/theirs")
    best_base_r=$(least "$best_base_r" "$t")
    t=$(timed run_invoke "$data" 'install_revert {"productId":"bench"}')
    best_ours_r=$(least "$best_ours_r" "$t")
    cmp -s <(cd "$work/ours" && find . -type f -exec sha256sum {} + | sort) \
      <(cd "$work/source" && find . -type f -exec sha256sum {} + | sort) ||
      { echo "$name: the reverted game differs from the original" >&2; exit 1; }
  done
  report "$name" install "$best_ours" "$best_base" "$install_target"
  report "$name" revert "$best_ours_r" "$best_base_r" 1.10
  rm -rf "$data" "$work/ours" "$work/theirs" "$work/their-backups" "$work/source" "$work/packed"
}

report() {  # name what ours tools target
  local r
  r=$(ratio "$3" "$4")
  printf '%-24s %-8s %8.3f s   tools %8.3f s   ratio %s (target %s)\n' "$1" "$2" "$3" "$4" "$r" "$5"
  within "$r" "$5" || missed=1
}

# (a) many small files in a few hundred folders.
mkdir -p "$work/source/Data" "$work/packed"
head -c 4096 /dev/urandom >"$work/source/game.bin"
{
  echo "[Files]"
  for ((i = 0; i < small_files; i++)); do
    rel="Data/d$((i % 250))/f$i.txt"
    mkdir -p "$work/source/$(dirname "$rel")" "$work/packed/$(dirname "$rel")"
    printf 'original %d %0200d\n' "$i" 0 >"$work/source/$rel"
    printf 'localised %d %0300d\n' "$i" 0 >"$work/packed/$rel"
    echo "Source: $rel; Dest: $rel"
  done
} >"$work/packed/install.ini"
install_target=1.20 measure "$small_files small files"

# (b) two large files that do not compress.
mkdir -p "$work/source/Data" "$work/packed/Data"
head -c 4096 /dev/urandom >"$work/source/game.bin"
printf '[Files]\n' >"$work/packed/install.ini"
for i in 1 2; do
  head -c $((big_mib * 1024 * 1024)) /dev/urandom >"$work/source/Data/big$i.pak"
  head -c $((big_mib * 1024 * 1024)) /dev/urandom >"$work/packed/Data/big$i.pak"
  echo "Source: Data/big$i.pak; Dest: Data/big$i.pak" >>"$work/packed/install.ini"
done
install_target=1.25 measure "two $big_mib MiB files"

exit "$missed"
