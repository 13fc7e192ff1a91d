#!/usr/bin/env bash
# `make install` into a scratch prefix: the program, a valid desktop entry naming it and the icons
# land in the usual XDG places, under the names the desktop entry and the window class use.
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
# By its installed path: the session's PATH may not hold the prefix's bin folder.
grep -qxF "Exec=\"$prefix/bin/mavlet-launcher\"" "$entry" ||
  fail "the entry does not start the installed launcher: $(grep '^Exec=' "$entry")"
diff <(grep -v '^Exec=' "$entry") <(grep -v '^Exec=' "$(dirname "$0")/../../config/ir.mavlet.launcher.desktop") >&2 ||
  fail "the entry differs from the release's beyond its Exec"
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
