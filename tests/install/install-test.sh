#!/usr/bin/env bash
# Installs the build into a temporary prefix and uses only what was installed: the files are
# where a developer looks for them, C programs build with pkg-config alone and work (one plays
# LAME files of every bit-rate kind to WAV at their full length, one exits while playing, one
# asks the device link library for modules and finds none), and Python's ctypes plays a file.
#   install-test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
here="$2/tests/install"
prefix="$(mktemp -d "${TMPDIR:-/tmp}/qvinstall-XXXXXX")"
trap 'rm -rf "$prefix"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix/usr" >/dev/null
for f in lib/libBrindec.so.1 lib/libBrindec.so lib/libTrevlink.so.1 lib/libTrevlink.so \
         include/Brindec.h include/Trevlink.h lib/pkgconfig/brindec.pc lib/pkgconfig/trevlink.pc; do
  [ -e "$prefix/usr/$f" ] || fail "missing $f"
done
[ -L "$prefix/usr/lib/libBrindec.so" ] && [ -L "$prefix/usr/lib/libTrevlink.so" ] || fail "no development links"
[ "$(readelf -d "$prefix/usr/lib/libBrindec.so.1" | sed -n 's/.*SONAME.*\[\(.*\)\]/\1/p')" = libBrindec.so.1 ] ||
  fail "libBrindec has no SONAME libBrindec.so.1"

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

python3 - "$prefix/usr/lib/libBrindec.so.1" "$work/tone.mp3" "$work/python.wav" <<'PY'
import ctypes, sys, time
lib = ctypes.CDLL(sys.argv[1])
done = ctypes.c_bool(False)
assert lib.MP3Init(0) and lib.MP3SetDevice(0, 2, sys.argv[3].encode()) and lib.MP3Open(0, sys.argv[2].encode())
assert lib.MP3Play(0, 0, 0, ctypes.byref(done)) == 0
while not done.value:
    time.sleep(0.01)
assert lib.MP3GetPlayerMode(0) == 2 and lib.MP3Stop(0) and lib.MP3DeInit(0)
PY
[ "$(wav_frames "$work/python.wav")" -ge 132300 ] || fail "ctypes played a short file"
echo "install test: 1 passed, 0 failed"
