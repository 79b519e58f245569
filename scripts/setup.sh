#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need; only those missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache git
  libgtest-dev libgmock-dev libbenchmark-dev
  libasound2-dev libhidapi-dev
  lame libmp3lame-dev sox
  python3 python3-numpy python3-scipy python3-dbus python3-gi
  libfftw3-dev
  qt6-base-dev fonts-dejavu-core fonts-liberation2 fontconfig
  xvfb xdotool imagemagick poppler-utils openbox
  dbus-daemon dbus-bin libglib2.0-bin libdbus-1-dev
  locales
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

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

# The tests read numbers under a locale whose decimal mark is a comma.
make_test_locale() {
  if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
    echo "setup: making the locale de_DE.UTF-8"
    $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
  fi
}

if [ ${#missing[@]} -eq 0 ]; then
  make_test_locale
  exit 0
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# The man-db trigger is most of the install time and nothing here reads man pages.
$sudo rm -f /var/lib/man-db/auto-update
$sudo apt-get update -o DPkg::Lock::Timeout=600 -qq
$sudo apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}"
make_test_locale
