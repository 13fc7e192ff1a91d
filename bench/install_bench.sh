#!/usr/bin/env bash
# Install and revert against the plain tools doing the same work, in the same run, on the same disk:
#
#   install  mavlet-invoke install_start   vs  sha256sum of the pack
#                                              + cp --reflink=auto of the replaced files
#                                              + unzip -o of the pack into another copy
#   revert   mavlet-invoke install_revert  vs  cp --reflink=auto of the backups back
#
# for (a) a pack replacing many small files and (b) a pack replacing two large files. Targets:
# install at most 1.2 times its sum, revert at most 1.1 times. Exits 1 when a target is missed.
#
#   bench/install_bench.sh                 10,000 small files, two 1 GiB files
#   SMALL_FILES=2000 BIG_MIB=64 bench/install_bench.sh     a quick run
#   BENCH_DIR=/some/disk bench/install_bench.sh             where the copies go (not tmpfs)
set -euo pipefail
cd "$(dirname "$0")/.."
invoke="$PWD/build/mavlet-invoke"
[[ -x $invoke ]] || { echo "build first: make build" >&2; exit 2; }
small_files=${SMALL_FILES:-10000}
big_mib=${BIG_MIB:-1024}
work=$(mktemp -d "${BENCH_DIR:-/var/tmp}/mavlet-install-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
missed=0

now() { date +%s.%N; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
within() { awk -v r="$1" -v t="$2" 'BEGIN { exit !(r <= t) }'; }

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

baseline_install() {  # pack game backups
  sha256sum "$1"
  cp -r --reflink=auto "$2/Data" "$3/"
  unzip -o -q "$1" -d "$2"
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
# files in $work/packed with their install.ini.
measure() {
  local name=$1 data="$work/data" pack
  pack="$data/downloads/bench/1.0/pack.mpk"
  mkdir -p "$(dirname "$pack")"
  (cd "$work/packed" && zip -q -r -1 "$pack" .)
  printf '{\n  "sha256": "%s"\n}' "$(sha256sum "$pack" | cut -d' ' -f1)" >"$pack.json"
  cp -r "$work/source" "$work/ours"
  cp -r "$work/source" "$work/theirs"
  mkdir -p "$work/their-backups"
  cat "$pack" >/dev/null  # both sides read it warm

  local base ours
  base=$(timed baseline_install "$pack" "$work/theirs" "$work/their-backups")
  ours=$(timed run_invoke "$data" \
    "install_start {\"productId\":\"bench\",\"version\":\"1.0\",\"gameDir\":\"$work/ours\"}")
  local r
  r=$(ratio "$ours" "$base")
  printf '%-28s install  %8.3f s   tools %8.3f s   ratio %s (target 1.20)\n' "$name" "$ours" "$base" "$r"
  within "$r" 1.20 || missed=1

  base=$(timed baseline_revert "$work/their-backups" "$work/theirs")
  ours=$(timed run_invoke "$data" 'install_revert {"productId":"bench"}')
  r=$(ratio "$ours" "$base")
  printf '%-28s revert   %8.3f s   tools %8.3f s   ratio %s (target 1.10)\n' "$name" "$ours" "$base" "$r"
  within "$r" 1.10 || missed=1
  cmp -s <(cd "$work/ours" && find . -type f -exec sha256sum {} + | sort) \
         <(cd "$work/source" && find . -type f -exec sha256sum {} + | sort) ||
    { echo "$name: the reverted game differs from the original" >&2; exit 1; }
  rm -rf "$data" "$work/ours" "$work/theirs" "$work/their-backups" "$work/source" "$work/packed"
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
measure "$small_files small files"

# (b) two large files that do not compress.
mkdir -p "$work/source/Data" "$work/packed/Data"
head -c 4096 /dev/urandom >"$work/source/game.bin"
printf '[Files]\n' >"$work/packed/install.ini"
for i in 1 2; do
  head -c $((big_mib * 1024 * 1024)) /dev/urandom >"$work/source/Data/big$i.pak"
  head -c $((big_mib * 1024 * 1024)) /dev/urandom >"$work/packed/Data/big$i.pak"
  echo "Source: Data/big$i.pak; Dest: Data/big$i.pak" >>"$work/packed/install.ini"
done
measure "two $big_mib MiB files"

exit "$missed"
