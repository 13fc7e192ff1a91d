#!/usr/bin/env bash
# Installs the Debian packages of scripts/debian-packages.txt that are missing.
# Idempotent and silent when nothing is missing, so every make target may call it.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
mapfile -t wanted < <(grep -vE '^\s*(#|$)' "$here/debian-packages.txt")
missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
# Node.js comes with the machine image; only fall back to Debian's when it is absent.
if ! command -v node >/dev/null 2>&1; then missing+=(nodejs npm); fi
if ((${#missing[@]})); then
  echo "installing Debian packages: ${missing[*]}"
  sudo=""; [[ $(id -u) -eq 0 ]] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
# The interface's npm packages, from the committed lock file, whenever the lock is newer than them.
root="$(cd "$here/.." && pwd)"
if [[ -f "$root/package.json" ]] && { [[ ! -d "$root/node_modules" ]] || [[ "$root/package-lock.json" -nt "$root/node_modules" ]]; }; then
  echo "installing the interface's npm packages"
  (cd "$root" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  touch "$root/node_modules"
fi
