#!/usr/bin/env bash
# Writes the seed corpus of every fuzz target into OUTPUT/<Target>/: the files of our own
# writers and the simulated module (the fuzz_seeds program of a built tree), and MP3 files made
# by the LAME encoder over sampling rates, channel modes, bit-rate kinds and tags.
#
#   scripts/make-fuzz-seeds.sh OUTPUT [BUILD]     (BUILD: a built tree, build/ when not given)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:?usage: make-fuzz-seeds.sh OUTPUT [BUILD]}"
build="${2:-$root/build}"
rm -rf "$out"
mkdir -p "$out"
cmake --build "$build" --target fuzz_seeds >/dev/null
"$build/tests/fuzz_seeds" "$out"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
# A short tone (a quarter of a second) of each rate and channel count, as 16-bit PCM.
tone() {
  python3 - "$1" "$2" "$3" <<'PY'
import math, struct, sys, wave
path, rate, channels = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
w = wave.open(path, "wb")
w.setnchannels(channels); w.setsampwidth(2); w.setframerate(rate)
frames = bytearray()
for n in range(rate // 4):
    for c in range(channels):
        frames += struct.pack("<h", int(12000 * math.sin(2 * math.pi * (440 + 220 * c) * n / rate)))
w.writeframes(bytes(frames))
w.close()
PY
}
mkdir -p "$out/Mp3StreamFuzz" "$out/Mp3PlayerFuzz"
n=0
# rate channels options...
while read -r rate channels options; do
  tone "$scratch/in.wav" "$rate" "$channels"
  n=$((n + 1))
  # shellcheck disable=SC2086
  lame --quiet $options "$scratch/in.wav" "$scratch/out.mp3"
  cp "$scratch/out.mp3" "$out/Mp3StreamFuzz/lame-$n.mp3"
  cp "$scratch/out.mp3" "$out/Mp3PlayerFuzz/lame-$n.mp3"
done <<'LIST'
44100 2 -b 128
44100 2 -b 320 -m s
48000 2 -b 192 -m j -p
32000 1 -b 64 -m m
44100 2 -V 5
44100 2 --abr 96
44100 1 -V 0 -t
22050 1 -b 64 -m m
24000 2 -b 64 --add-id3v2 --tt Tone
16000 1 -b 32 -t
44100 2 -b 128 -m d
LIST
echo "make-fuzz-seeds: $(find "$out" -type f | wc -l) seeds in $out"
