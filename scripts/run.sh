#!/usr/bin/env bash
# Builds the tree and starts the analyzer with the given arguments.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/build.sh"
build="${QUORVEX_BUILD_DIR:-$root/build}"
exec "$build/quorvex" "$@"
