#!/usr/bin/env bash
# Installs the build into a temporary prefix and uses only what was installed: the files are
# where a developer looks for them (the libraries stripped; their component alone installs
# nothing else), C programs build with pkg-config alone and work (one plays LAME files of every
# bit-rate kind to WAV at their full length, one exits while playing, one finds no sound card
# where ALSA has none; one asks the device link library for modules and finds none, and gives
# it paths that are no HID device), and Python's ctypes plays a file.
#   install-test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
here="$2/tests/install"
prefix="$(mktemp -d "${TMPDIR:-/tmp}/qvinstall-XXXXXX")"
trap 'rm -rf "$prefix"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix/usr" >/dev/null
for f in lib/libBrindec.so.1 lib/libBrindec.so lib/libTrevlink.so.1 lib/libTrevlink.so \
         include/Brindec.h include/Trevlink.h lib/pkgconfig/brindec.pc lib/pkgconfig/trevlink.pc \
         lib/libquorvia_kv_ps.so.1 lib/libquorvia_kv_ps.so include/IQuorvia_KV.h lib/pkgconfig/quorvia_kv_ps.pc \
         share/dbus-1/interfaces/org.quorvia_kv.Quorvex.IQuorvia_KV.xml; do
  [ -e "$prefix/usr/$f" ] || fail "missing $f"
done
# The documents the Help menu opens.
for f in share/doc/quorvex/readme.txt share/doc/quorvex/disclaim.txt; do
  [ -s "$prefix/usr/$f" ] || fail "missing $f"
done
[ -L "$prefix/usr/lib/libBrindec.so" ] && [ -L "$prefix/usr/lib/libTrevlink.so" ] || fail "no development links"
[ "$(readelf -d "$prefix/usr/lib/libBrindec.so.1" | sed -n 's/.*SONAME.*\[\(.*\)\]/\1/p')" = libBrindec.so.1 ] ||
  fail "libBrindec has no SONAME libBrindec.so.1"
# Libraries and programs stripped when installed, except from a Debug build; the build tree keeps
# the debug information.
build_type="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")"
for file in lib/libBrindec.so.1 lib/libTrevlink.so.1 lib/libquorvia_kv_ps.so.1 bin/quorvex bin/Orbanel; do
  if [ "$build_type" != Debug ] && readelf -S "$prefix/usr/$file" | grep -q '\.debug_info'; then
    fail "$file is installed with its debug information"
  fi
done
if [ "$build_type" = RelWithDebInfo ]; then
  readelf -S "$build/mp3/libBrindec.so.1" | grep -q '\.debug_info' || fail "the build tree's libBrindec has no debug information"
fi
# The component "libraries": the libraries, their headers and .pc files and the automation
# interface's description, nothing else.
cmake --install "$build" --component libraries --prefix "$prefix/libs" >/dev/null
listed="$(cd "$prefix/libs" && find . ! -type d | LC_ALL=C sort | tr '\n' ' ')"
expected="./include/Brindec.h ./include/IQuorvia_KV.h ./include/Trevlink.h ./lib/libBrindec.so ./lib/libBrindec.so.1 \
./lib/libBrindec.so.1.0.0 ./lib/libTrevlink.so ./lib/libTrevlink.so.1 ./lib/libTrevlink.so.1.0.0 ./lib/libquorvia_kv_ps.so \
./lib/libquorvia_kv_ps.so.1 ./lib/libquorvia_kv_ps.so.1.0.0 ./lib/pkgconfig/brindec.pc ./lib/pkgconfig/quorvia_kv_ps.pc \
./lib/pkgconfig/trevlink.pc ./share/dbus-1/interfaces/org.quorvia_kv.Quorvex.IQuorvia_KV.xml "
[ "$listed" = "$expected" ] || fail "the libraries component installs: $listed"

export PKG_CONFIG_PATH="$prefix/usr/lib/pkgconfig"
export LD_LIBRARY_PATH="$prefix/usr/lib"
work="$prefix/work"
mkdir -p "$work"
# shellcheck disable=SC2046
cc -std=c11 -Wall -Wextra -Werror -o "$work/play" "$here/play.c" $(pkg-config --cflags --libs brindec)
# shellcheck disable=SC2046
cc -std=c11 -Wall -Wextra -Werror -o "$work/devicelink" "$here/devicelink.c" $(pkg-config --cflags --libs trevlink)
# The headers are C++ headers too.
echo '#include <Brindec.h>
#include <Trevlink.h>
int main() { return MP3GetLength(0) == -1 ? 0 : 1; }' > "$work/both.cpp"
# shellcheck disable=SC2046
c++ -std=c++17 -Wall -Wextra -Werror -o "$work/both" "$work/both.cpp" $(pkg-config --cflags --libs brindec trevlink)
"$work/both" || fail "C++ program failed"

python3 - "$work/tone.wav" <<'PY'
import math, struct, sys, wave
w = wave.open(sys.argv[1], "wb")
w.setnchannels(2); w.setsampwidth(2); w.setframerate(44100)
w.writeframes(b"".join(struct.pack("<hh", int(12000 * math.sin(2 * math.pi * 440 * n / 44100)),
                                   int(12000 * math.sin(2 * math.pi * 660 * n / 44100))) for n in range(3 * 44100)))
w.close()
PY
# Frames of a WAV file (checking that its sizes agree with the file).
wav_frames() {
  python3 - "$1" <<'PY'
import os, struct, sys
data = open(sys.argv[1], "rb").read()
riff, = struct.unpack_from("<I", data, 4); size, = struct.unpack_from("<I", data, 42)
assert riff == len(data) - 8 and size == len(data) - 46, "sizes disagree with the file"
print(size // 4)
PY
}
for kind in "-b 128" "-V 5" "--abr 128"; do
  # shellcheck disable=SC2086
  lame --quiet $kind "$work/tone.wav" "$work/tone.mp3"
  length=$("$work/play" "$work/tone.mp3" "$work/out.wav") || fail "play ($kind) failed"
  frames=$(wav_frames "$work/out.wav")
  # 3 s of source: the whole of it and the encoder's delay and padding, less than 2 frames more.
  [ "$frames" -ge 132300 ] && [ "$frames" -le $((132300 + 2 * 1152 + 1152)) ] ||
    fail "LAME $kind played $frames frames of 132300"
  [ "$length" -ge 2990 ] && [ "$length" -le 3100 ] || fail "LAME $kind has length $length ms"
done
"$work/play" "$work/tone.mp3" "$work/early.wav" exit-early >/dev/null || fail "exit during playback failed"
[ "$(wav_frames "$work/early.wav")" -gt 0 ] || fail "exit during playback left no frames"
cp "$work/tone.wav" "$work/renamed.mp3"
if "$work/play" "$work/renamed.mp3" "$work/junk.wav" 2>"$work/err.txt"; then fail "a WAV file opened as MP3"; fi
grep -q "error 3" "$work/err.txt" || fail "a WAV file opened as MP3 gave $(cat "$work/err.txt")"

out=$("$work/devicelink") || fail "device link program failed"
[ "$(echo "$out" | cut -d' ' -f1)" = 0 ] || fail "device link program found modules: $out"
# Paths that name something that is no HID device fail with "no such device" (19); the program
# lives on.
mkfifo "$work/fifo"
out=$("$work/devicelink" /dev/null /dev/zero "$work/tone.wav" "$work/fifo" /proc/self/status) ||
  fail "device link program failed on paths that are no HID device"
[ "$(echo "$out" | grep -c 'open=0 error=19 init=0 error=19$')" = 5 ] || fail "paths that are no HID device: $out"

# A machine whose only ALSA device is "null" has no sound card: card 0 (the default) fails.
printf 'pcm.null { type null }\n' > "$work/alsa-null.conf"
if ALSA_CONFIG_PATH="$work/alsa-null.conf" "$work/play" "$work/tone.mp3" - >/dev/null 2>"$work/err.txt"; then
  fail "playing on the sound card of a machine without one succeeded"
fi
grep -q "error 5" "$work/err.txt" || fail "playing without a sound card gave $(cat "$work/err.txt")"

python3 - "$prefix/usr/lib/libBrindec.so.1" "$work/tone.mp3" "$work/python.wav" <<'PY'
import ctypes, sys, time
lib = ctypes.CDLL(sys.argv[1])
done = ctypes.c_bool(False)
assert lib.MP3Init(0) and lib.MP3SetDevice(0, 2, sys.argv[3].encode()) and lib.MP3Open(0, sys.argv[2].encode())
assert lib.MP3Play(0, 0, 0, ctypes.byref(done)) == 0
while not done.value:
    time.sleep(0.01)
assert lib.MP3GetPlayerMode(0) == 2 and lib.MP3LastError(0) == 0 and lib.MP3Stop(0) and lib.MP3DeInit(0)
PY
python3 - "$prefix/usr/lib/libTrevlink.so.1" <<'PY'
import ctypes, sys
lib = ctypes.CDLL(sys.argv[1])
lib.OpenUSBHIDDevicePath.restype = ctypes.c_void_p
path = ctypes.create_string_buffer("/dev/null".encode("utf-16-le") + b"\0\0")
assert lib.OpenUSBHIDDevicePath(path) is None and lib.TrevlinkGetLastError() == 19
assert lib.InitializeHIDUSBPacketPath(path) == 0 and lib.TrevlinkGetLastError() == 19
assert lib.GetADCIn(0) == 0 and lib.TrevlinkGetLastError() == 6
PY
[ "$(wav_frames "$work/python.wav")" -ge 132300 ] || fail "ctypes played a short file"

# The automation client library: only its own functions exported, libdbus-1 its one bus library
# (no Qt), and C and C++ programs built by pkg-config alone drive an analyzer that the bus starts
# for them once the analyzer has registered itself.
exported="$(nm -D --defined-only "$prefix/usr/lib/libquorvia_kv_ps.so.1" | awk '$2 ~ /[TDBW]/ {print $3}' | sort | tr '\n' ' ')"
[ "$exported" = "QuorviaKvArrayDestroy QuorviaKvCreateInstance QuorviaKvFreeString QuorviaKvGetClassObject " ] ||
  fail "libquorvia_kv_ps exports: $exported"
ldd "$prefix/usr/lib/libquorvia_kv_ps.so.1" | grep -q libdbus-1 || fail "libquorvia_kv_ps does not link libdbus-1"
if ldd "$prefix/usr/lib/libquorvia_kv_ps.so.1" | grep -q -i qt; then fail "libquorvia_kv_ps needs Qt"; fi
# Its header uses nothing of D-Bus: compiling against it needs no D-Bus development files, a
# static link names libdbus-1.
grep -q '^Libs.private: -ldbus-1$' "$prefix/usr/lib/pkgconfig/quorvia_kv_ps.pc" || fail "quorvia_kv_ps.pc lacks dbus-1"
PKG_CONFIG_LIBDIR="$prefix/usr/lib/pkgconfig" pkg-config --cflags --libs quorvia_kv_ps >/dev/null ||
  fail "quorvia_kv_ps.pc needs more than its own prefix for compiling"
# shellcheck disable=SC2046
cc -std=c11 -Wall -Wextra -Werror -o "$work/automation" "$here/automation.c" $(pkg-config --cflags --libs quorvia_kv_ps)
# shellcheck disable=SC2046
c++ -std=c++17 -Wall -Wextra -Werror -o "$work/automation-cxx" "$here/automation.cpp" $(pkg-config --cflags --libs quorvia_kv_ps)
# shellcheck disable=SC2046
c++ -std=c++17 -Wall -Wextra -Werror -o "$work/readme-client" "$here/readme-client.cpp" $(pkg-config --cflags --libs quorvia_kv_ps)
session="$work/session"
mkdir -p "$session/home" "$session/data" "$session/runtime"
chmod 700 "$session/runtime"
export_session() {
  env HOME="$session/home" XDG_DATA_HOME="$session/data" XDG_CONFIG_HOME="$session/home/.config" \
    XDG_DOCUMENTS_DIR="$session/home" XDG_RUNTIME_DIR="$session/runtime" QT_QPA_PLATFORM=offscreen "$@"
}
export_session "$prefix/usr/bin/quorvex" -RegServer || fail "quorvex -RegServer failed"
[ -s "$session/data/dbus-1/services/org.quorvia_kv.Quorvex.service" ] || fail "-RegServer wrote no service file"
address="unix:path=$session/bus"
# Started by env itself (not a shell function), so that $! is the daemon's own pid.
env HOME="$session/home" XDG_DATA_HOME="$session/data" XDG_CONFIG_HOME="$session/home/.config" \
  XDG_DOCUMENTS_DIR="$session/home" XDG_RUNTIME_DIR="$session/runtime" QT_QPA_PLATFORM=offscreen \
  dbus-daemon --session --nofork --nopidfile --address="$address" &
daemon=$!
trap 'kill "$daemon" 2>/dev/null; wait "$daemon" 2>/dev/null || true; rm -rf "$prefix"' EXIT
for _ in $(seq 1 500); do [ -S "$session/bus" ] && break; sleep 0.02; done
analyzers() {  # the analyzers this test's bus started, by pid
  for p in /proc/[0-9]*; do
    if [ "$(readlink "$p/exe" 2>/dev/null)" = "$prefix/usr/bin/quorvex" ]; then echo "${p#/proc/}"; fi
  done
}
python3 - "$work/session-tone.wav" <<'PY'
import struct, sys, wave
w = wave.open(sys.argv[1], "wb")
w.setnchannels(1); w.setsampwidth(2); w.setframerate(48000)
w.writeframes(struct.pack("<" + "h" * 48000, *([1000, -1000] * 24000)))
w.close()
PY
for client in automation automation-cxx; do
  out=$(DBUS_SESSION_BUS_ADDRESS="$address" timeout 300 "$work/$client" "$work/session-tone.wav") ||
    fail "$client failed: $out"
  position=$(echo "$out" | sed -n 's/^position \([0-9]*\).*/\1/p')
  [ -n "$position" ] && [ "$position" -gt 0 ] || fail "$client read no position after three blocks: $out"
  # The analyzer the bus started closes once the last lock has gone.
  for _ in $(seq 1 1500); do [ -z "$(analyzers)" ] && break; sleep 0.1; done
  left="$(analyzers)"
  if [ -n "$left" ]; then
    for pid in $left; do kill "$pid"; done
    fail "$client left its analyzer running"
  fi
done
# The README's client reads a 1 kHz tone's peak and its samples; it leaves its analyzer open, as
# the README says, so the test ends it.
python3 - "$work/session-1k.wav" <<'PY'
import math, struct, sys, wave
w = wave.open(sys.argv[1], "wb")
w.setnchannels(1); w.setsampwidth(2); w.setframerate(48000)
w.writeframes(struct.pack("<48000h", *(round(16384 * math.sin(2 * math.pi * 1000 * i / 48000)) for i in range(48000))))
w.close()
PY
out=$(DBUS_SESSION_BUS_ADDRESS="$address" timeout 300 "$work/readme-client" "$work/session-1k.wav") ||
  fail "readme-client failed: $out"
peak=$(echo "$out" | sed -n 's/^peak \([0-9.]*\) Hz.*/\1/p')
python3 -c "import sys; sys.exit(0 if abs(float(sys.argv[1]) - 1000) < 24 else 1)" "${peak:-0}" ||
  fail "readme-client found no 1 kHz peak: $out"
echo "$out" | grep -q '^samples 48000, the last at 0.99997' || fail "readme-client read the wrong samples: $out"
for pid in $(analyzers); do kill "$pid"; done
for _ in $(seq 1 1500); do [ -z "$(analyzers)" ] && break; sleep 0.1; done
echo "install test: 1 passed, 0 failed"
