#!/usr/bin/env bash
# Installs what building, testing, packaging and running the station need on
# Debian 12, with apt-get: that needs root or sudo. Idempotent and silent when
# everything is already there.
#
#   scripts/install-deps.sh [MORE_PACKAGES...]   (the fuzzing script adds clang)
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-svg-dev
  fonts-liberation xvfb xauth imagemagick locales
  dpkg-dev file lintian appstream desktop-file-utils
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "Setup needs these Debian packages, installed with apt-get as root: ${missing[*]}." >&2
    echo "Run this script as root (or install sudo), or install them yourself, then run it again." >&2
    exit 1
  fi
  SUDO=(sudo)
fi
echo "Installing system packages with apt-get: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
