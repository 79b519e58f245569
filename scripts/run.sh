#!/usr/bin/env bash
# Builds the programs and their libraries (not the tests and benchmarks) and starts the
# analyzer with the given arguments.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
build="${QUORVEX_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# QUORVEX_JOBS limits the parallel jobs (several builds sharing one machine).
cmake --build "$build" -j "${QUORVEX_JOBS:-$(nproc)}" --target quorvex Orbanel Trevlink Brindec
exec "$build/quorvex" "$@"
