#!/usr/bin/env bash
# Builds everything and runs every test headless; the exit status is the tests' status.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/build.sh"
build="${QUORVEX_BUILD_DIR:-$root/build}"

export QT_QPA_PLATFORM=offscreen
# The tests start buses of their own; none of them may reach the session bus of whoever runs them.
unset DBUS_SESSION_BUS_ADDRESS
export XDG_RUNTIME_DIR="$build/xdg-runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

cd "$build"
ctest --output-on-failure -j "${QUORVEX_JOBS:-$(nproc)}" --timeout 600
