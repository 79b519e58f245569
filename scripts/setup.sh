#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need; only those missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache git
  libgtest-dev libgmock-dev libbenchmark-dev
  libasound2-dev libhidapi-dev
  lame libmp3lame-dev sox
  python3 python3-numpy python3-scipy python3-dbus
  libfftw3-dev
  qt6-base-dev fonts-dejavu-core fonts-liberation2 fontconfig
  xvfb xdotool imagemagick poppler-utils openbox
  dbus-daemon dbus-bin
  libjack-jackd2-dev jackd2
  multimon-ng
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# The man-db trigger is most of the install time and nothing here reads man pages.
$sudo rm -f /var/lib/man-db/auto-update
$sudo apt-get update -o DPkg::Lock::Timeout=600 -qq
$sudo apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}"
