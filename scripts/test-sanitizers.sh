#!/usr/bin/env bash
# Runs the suite under the sanitizers, each build in a folder of its own beside build/:
#   1. build-asan: everything with AddressSanitizer and UndefinedBehaviorSanitizer (the first
#      report stops the program), every test but the two-minute unattended recording; among
#      them the analyzer program itself with its real windows (RealProgram.*: five views, Run
#      and chain rebuilds on a JACK server), where no stand-in hides a fault of the views;
#   2. build-tsan: the suites that start threads, with ThreadSanitizer, each test five times
#      (--repeat until-fail:5);
#   3. build-fuzz (when clang is installed): every fuzz target of tests/fuzz for 20 seconds
#      from its seed corpus, so that a reader that crashes on its own seeds fails.
# Every part runs, whatever became of the others, so that one part's failure never hides
# another's; the script then fails with the list of the parts that failed. QUORVEX_JOBS limits
# the parallel jobs; QUORVEX_FUZZ_SECONDS changes the fuzzing time of each target.
#
# The threaded suites are the test programs whose names match QUORVEX_TSAN_SUITES: the device
# link, the MP3 player and sinks, the sound layer and ports (platform/audio, audio), the
# automation client library from several threads (automation/client; its echo server, a bus
# peer of the test's in a process of its own, is built without the sanitizer), the bus servers
# (platform/ipc) beside Qt's bus thread, the automation objects and the command language
# (automation), the analyzers in processes of their own (automation/process), and any test
# program with "tsan" in its name: among them the frame's command server, automation and
# instances on a bus and the program's start and end (test_tsan_bus, the bus tests of test_app). A new threaded suite joins by its name. The ports on a real JACK server
# (test_audio_jack) stay out: libjack cancels its threads asynchronously, which now and then
# hangs ThreadSanitizer's runtime without any report. For the same reason the real program's
# session on the JACK server (RealProgram.*, built in that tree for the process suites) runs in
# the AddressSanitizer tree only.
# The programs that use QtDBus (the analyzer, and the tests of its bus servers) carry the
# suppressions of platform/ipc/ThreadSanitizerSuppressions.cpp: reports from inside libdbus,
# QtDBus, QtCore and GLib, which synchronise in ways the sanitizer cannot see; races in our own
# code are still reported.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh" || exit 1
jobs="${QUORVEX_JOBS:-$(nproc)}"
tsan_suites="${QUORVEX_TSAN_SUITES:-^test_(devicelink|mp3|platform_audio|audio|automation_client|platform_ipc|automation|automation_process)$|tsan}"
# Tests of those suites that run on one thread only (the waveform formulas, the decoder's
# streams) and cost minutes under ThreadSanitizer without being able to race, and the JACK
# port's thirty-second ramp, whose threads and hand-overs the loop test repeats in seconds, and
# the bus's largest reply: a gigabyte of texts whose hand-overs the smaller replies repeat, five
# times over in ThreadSanitizer's shadow memory.
tsan_exclude="${QUORVEX_TSAN_EXCLUDE:-^(WaveformSynthesis|WaveformSpectrum|WaveformInterop|TLayer3DecoderStream|JackServerTest\.ARamp|RealProgram\.|BusTopicServerTest\.LargeTextsArriveWhole)}"
# The two-minute unattended recording stays out of the AddressSanitizer run: the plain run
# records it already, and slowed down twice over it measures the machine, not the memory.
asan_exclude="${QUORVEX_ASAN_EXCLUDE:-^UnattendedRecordingTest\.}"
fuzz_seconds="${QUORVEX_FUZZ_SECONDS:-20}"
asan="$root/build-asan"
tsan="$root/build-tsan"
fuzz="$root/build-fuzz"

export QT_QPA_PLATFORM=offscreen
# The tests start buses of their own; none of them may reach the session bus of whoever runs them.
unset DBUS_SESSION_BUS_ADDRESS
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_init_order=1"
export LSAN_OPTIONS="suppressions=$root/tests/support/lsan-suppressions.txt"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

# The time of each part, printed at the end, and the parts that failed.
timings=()
failed=()
started=$SECONDS
lap() {
  timings+=("$(printf '%-34s %4d s' "$1" $((SECONDS - started)))")
  started=$SECONDS
}
# Runs one step of a part; a failed step marks the part failed and the script goes on.
step() {
  local part="$1"
  shift
  if ! "$@"; then
    echo "test-sanitizers: $part failed" >&2
    failed+=("$part")
    return 1
  fi
}

# The sanitizer trees are built to find faults, not to run fast: -O1 with line tables only
# builds in about half the compiler time of -O2 -g, and the reports still name file and line.
# They build no benchmark programs.
configure() {
  local dir="$1"
  shift
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEX_BENCH=OFF \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    "$@" >/dev/null
}

# Runs ctest in `dir` on the tests whose program was built there (a tree that builds only some
# programs lists the others as not built), leaving out also those matching `exclude` (may be
# empty), with the further ctest arguments given.
run_built_tests() {
  local dir="$1" exclude="$2"
  shift 2
  export XDG_RUNTIME_DIR="$dir/xdg-runtime"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  local unbuilt
  unbuilt="$( (cd "$dir" && ctest --show-only=json-v1) | "$root/scripts/select-built-tests.py")" || return 1
  if [ -n "$unbuilt" ] && [ -n "$exclude" ]; then
    exclude="($exclude)|($unbuilt)"
  elif [ -n "$unbuilt" ]; then
    exclude="$unbuilt"
  fi
  local args=()
  if [ -n "$exclude" ]; then args=(-E "$exclude"); fi
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 900 "${args[@]}" "$@")
}

# 1. AddressSanitizer and UndefinedBehaviorSanitizer, every test but the unattended
# recording (see asan_exclude). Whatever of the tree builds
# is tested, so that a build failure in one program still lets the others run.
asan_part() {
  configure "$asan" -DQUORVEX_SANITIZE=address,undefined || return 1
  local built=0
  cmake --build "$asan" -j "$jobs" || built=1
  lap "ASan+UBSan build"
  run_built_tests "$asan" "$asan_exclude" || return 1
  lap "ASan+UBSan tests"
  return $built
}
step "ASan+UBSan" asan_part

# 2. ThreadSanitizer, the threaded suites, five times each.
tsan_part() {
  configure "$tsan" -DQUORVEX_SANITIZE=thread || return 1
  local suites
  mapfile -t suites < <(ninja -C "$tsan" -t targets all | sed -n 's/^\(test_[A-Za-z0-9_]*\): phony$/\1/p' |
    grep -E "$tsan_suites" | sort -u)
  if [ ${#suites[@]} -eq 0 ]; then
    echo "test-sanitizers: no threaded suite matches $tsan_suites" >&2
    return 1
  fi
  echo "test-sanitizers: ThreadSanitizer suites: ${suites[*]}"
  local built=0
  cmake --build "$tsan" -j "$jobs" --target "${suites[@]}" || built=1
  lap "TSan build"
  run_built_tests "$tsan" "$tsan_exclude" --repeat until-fail:5 || return 1
  lap "TSan tests (x5)"
  return $built
}
step "TSan" tsan_part

# 3. The fuzz targets from their seeds, when clang is there to build them. The seeds come from
# the ASan tree's programs.
fuzz_part() {
  local seeds="$fuzz/seeds"
  bash "$root/scripts/make-fuzz-seeds.sh" "$seeds" "$asan" || return 1
  lap "Fuzz seeds"
  CC=clang CXX=clang++ configure "$fuzz" -DQUORVEX_FUZZ=ON -DQUORVEX_SANITIZE=address,undefined || return 1
  local targets
  mapfile -t targets < <(cd "$root/tests/fuzz" && ls -- *Fuzz.cpp | sed 's/\.cpp$//')
  cmake --build "$fuzz" -j "$jobs" --target "${targets[@]}" || return 1
  lap "Fuzz build"
  local logs="$fuzz/smoke-logs"
  rm -rf "$logs" "$fuzz/smoke-corpus"
  mkdir -p "$logs"
  # Each target in parallel on a scratch corpus (its seeds stay as they were); a fixed seed
  # of the random generator, so that a failure repeats.
  printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c '
    mkdir -p "$0/smoke-corpus/{}"
    if ! "$0/tests/{}" -seed=1 -max_total_time="$1" -timeout=25 -rss_limit_mb=3072 \
        -artifact_prefix="$0/smoke-logs/{}-" "$0/smoke-corpus/{}" "$2/{}" >"$0/smoke-logs/{}.log" 2>&1; then
      echo "test-sanitizers: fuzz target {} failed:" >&2
      tail -n 40 "$0/smoke-logs/{}.log" >&2
      exit 1
    fi
    echo "test-sanitizers: fuzz target {}: $(grep -o "cov: [0-9]*" "$0/smoke-logs/{}.log" | tail -n 1)" \
      "$(grep -o "exec/s: [0-9]*" "$0/smoke-logs/{}.log" | tail -n 1)"
  ' "$fuzz" "$fuzz_seconds" "$seeds" || return 1
  lap "Fuzz smoke (${fuzz_seconds} s a target)"
}
if command -v clang++ >/dev/null 2>&1; then
  step "Fuzz smoke" fuzz_part
else
  echo "test-sanitizers: clang is not installed; the fuzz smoke is skipped"
fi

printf '  %s\n' "${timings[@]}"
if [ ${#failed[@]} -gt 0 ]; then
  echo "test-sanitizers: failed: ${failed[*]}" >&2
  exit 1
fi
echo "test-sanitizers: all parts passed"
