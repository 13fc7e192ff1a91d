#!/usr/bin/env bash
# `make install` into a scratch prefix: the program, a valid desktop entry and the icons land in
# the usual XDG places, under the names the desktop entry and the window class use.
#
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/mavlet-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "install: $*" >&2; exit 1; }
[[ -x $prefix/bin/mavlet-launcher ]] || fail "no bin/mavlet-launcher"
entry=$prefix/share/applications/ir.mavlet.launcher.desktop
[[ -f $entry ]] || fail "no desktop entry"
desktop-file-validate "$entry" || fail "the desktop entry does not validate"
grep -qx 'Exec=mavlet-launcher' "$entry" || fail "the entry does not start mavlet-launcher"
grep -qx 'Icon=ir.mavlet.launcher' "$entry" || fail "the entry names another icon"
grep -qx 'StartupWMClass=ir.mavlet.launcher' "$entry" || fail "the entry names another window class"
for size in 16 32 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/ir.mavlet.launcher.png
  [[ -f $icon ]] || fail "no ${size}x${size} icon"
  # The PNG header holds the width and height as 32-bit big-endian numbers at bytes 16 to 23.
  dims=$(od --endian=big -An -tu4 -j16 -N8 "$icon" | tr -s ' ' | sed 's/^ //')
  [[ $dims == "$size $size" ]] || fail "the ${size}x${size} icon is $dims"
done
echo "installed and checked under $prefix"
