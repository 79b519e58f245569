#!/usr/bin/env bash
# The unattended recording for an hour (CI runs it for two minutes): the analyzer records from a
# JACK dummy server of its own on real Qt timers, in Recorder mode on disk, while a client plays
# a 16-bit ramp into it; afterwards sox counts the saved frames and every frame is checked.
# Prints the run's figures: frames delivered, overflows and xruns, analysed blocks, and the
# resident memory at the start and at the end of the recording.
#   QUORVEX_SOAK_SECONDS   length of the recording (3600)
#   QUORVEX_BUILD_DIR      the build folder (build/)
# The recording (about 700 MB an hour) is written under QUORVEX_TEST_TMP or the system's
# temporary folder and removed afterwards.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/build.sh"
build="${QUORVEX_BUILD_DIR:-$root/build}"
seconds="${QUORVEX_SOAK_SECONDS:-3600}"

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="$build/xdg-runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QUORVEX_UNATTENDED_SECONDS="$seconds"

log="$build/soak.log"
echo "soak: recording for $seconds s (log in $log)"
status=0
"$build/tests/test_app_unattended" 2>&1 | tee "$log" || status=$?
figures="$(grep '^unattended:' "$log" || true)"
if [ -n "$figures" ]; then
  echo "soak: ${figures#unattended: }"
else
  echo "soak: the run gave no figures" >&2
fi
if [ "$status" -ne 0 ]; then
  echo "soak: FAILED" >&2
else
  echo "soak: passed"
fi
exit "$status"
