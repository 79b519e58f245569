#!/usr/bin/env bash
# Builds the tree and starts the analyzer with the given arguments.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/build.sh"
build="${QUORVEX_BUILD_DIR:-$root/build}"
if [ -x "$build/quorvex" ]; then
  exec "$build/quorvex" "$@"
fi
echo "The analyzer program is not built yet: the build holds its libraries and tests only."
