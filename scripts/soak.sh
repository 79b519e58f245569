#!/usr/bin/env bash
# Long runs that show whether the analyzer holds up for hours (not CI tests):
#
#   scripts/soak.sh [recording]   the unattended recording for an hour (CI runs it for two
#       minutes): the analyzer records from a JACK dummy server of its own on real Qt timers,
#       in Recorder mode on disk, while a client plays a 16-bit ramp into it; afterwards sox
#       counts the saved frames and every frame is checked. Prints the run's figures: frames
#       delivered, overflows and xruns, analysed blocks, and the resident memory at the start
#       and at the end of the recording.
#   scripts/soak.sh program       the analyzer program itself for ten minutes, offscreen on a
#       bus and a JACK dummy server of its own, a 1 kHz tone in its input, Real Time mode with
#       the five plot views open and data logging on, while a client on the bus asks for
#       measurements and spectra ten times a second. Prints the resident memory every minute
#       and fails when it grew by more than 4 MB from the end of the first two minutes (which
#       fill the real-time buffer) to the end, or when the peak frequency is not the tone's.
#
#   QUORVEX_SOAK_SECONDS   length of the run (3600 for the recording, 600 for the program)
#   QUORVEX_BUILD_DIR      the build folder (build/)
# The recording (about 700 MB an hour) is written under QUORVEX_TEST_TMP or the system's
# temporary folder and removed afterwards; the program's files go into a temporary folder that
# is removed afterwards.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
mode="${1:-recording}"
bash "$root/scripts/build.sh"
build="${QUORVEX_BUILD_DIR:-$root/build}"

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="$build/xdg-runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

recording_soak() {
  local seconds="${QUORVEX_SOAK_SECONDS:-3600}"
  export QUORVEX_UNATTENDED_SECONDS="$seconds"
  local log="$build/soak.log"
  echo "soak: recording for $seconds s (log in $log)"
  local status=0
  "$build/tests/test_app_unattended" 2>&1 | tee "$log" || status=$?
  local figures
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
  return "$status"
}

program_soak() {
  local seconds="${QUORVEX_SOAK_SECONDS:-600}"
  local work
  work="$(mktemp -d "${TMPDIR:-/tmp}/quorvex-soak-XXXXXX")"
  local log="$build/soak-program.log"
  echo "soak: the program for $seconds s (log in $log, files in $work)"
  # The data folders a first start would copy, the JACK server as the input device and a
  # logging channel; everything else as at a first start.
  local folder
  for folder in Thd cal config filter log macro miccomp overlay reverb wave; do
    mkdir -p "$work/home/Quorvia_KV/$folder"
  done
  # The left channel logs its first six items after every analysed block.
  printf '%s\r\n' "[Device]" "SoundCardDriverMode=1" "[LoggingOpts_0]" "Enable=1" "IntervalFlag=0" \
    "DataItem_0=1" "DataItem_1=1" "DataItem_2=1" "DataItem_3=1" "DataItem_4=1" "DataItem_5=1" \
    >"$work/home/Quorvia_KV/quorvex.cfg"
  HOME="$work/home" XDG_DOCUMENTS_DIR="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_DATA_HOME="$work/data" JACK_DEFAULT_SERVER="quorvex-soak-$$" JACK_NO_START_SERVER=1 \
    SOAK_SECONDS="$seconds" SOAK_BUILD="$build" \
    dbus-run-session -- bash "$root/scripts/soak-program-run.sh" 2>&1 | tee "$log"
  local status=${PIPESTATUS[0]}
  rm -rf "$work"
  if [ "$status" -ne 0 ]; then
    echo "soak: FAILED" >&2
  else
    echo "soak: passed"
  fi
  return "$status"
}

case "$mode" in
recording) recording_soak ;;
program) program_soak ;;
*)
  echo "usage: $0 [recording|program]" >&2
  exit 2
  ;;
esac
