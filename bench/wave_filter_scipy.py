#!/usr/bin/python3
"""For scale beside bench/WaveFilterBench: times a library's overlap-add convolution
(scipy.signal.oaconvolve) on the data that benchmark filters: ten minutes of stereo at 48 kHz,
16-bit, each channel an integer hash of the frame number at a quarter of full scale, through the
same 999-tap low pass at 1000 Hz (two sinc branches under an unnormalised Hanning window).
Reports frames per second, the best of a few runs, in double and in single precision.

Run with the system Python, which has python3-scipy:
    /usr/bin/python3 bench/wave_filter_scipy.py [repetitions]"""
import sys
import time

import numpy as np
from scipy import signal

RATE = 48000
FRAMES = 10 * 60 * RATE
TAPS = 999
CUTOFF = 1000.0


def channel(multiplier, offset):
    i = np.arange(FRAMES, dtype=np.uint64)
    hashed = ((i * np.uint64(multiplier) + np.uint64(offset)) & np.uint64(0xFFFFFFFF)) >> np.uint64(16)
    return np.trunc((hashed.astype(np.int64) - 32768) / 4).astype(np.int16)


def low_pass():
    pi = 3.141592654
    nyquist = RATE * 0.5
    centre = (TAPS - 1) // 2
    cut = pi * CUTOFF / nyquist
    n = np.arange(TAPS) - centre
    h = np.empty(TAPS)
    h[centre] = cut / pi
    k = np.abs(n[n != 0]).astype(np.float64)
    h[n != 0] = np.sin(k * cut) / (k * pi)
    window = 0.5 + 0.5 * np.cos((2.0 * np.arange(TAPS) / (TAPS - 1) - 1.0) * 3.1415927)
    return h * window


def best_seconds(run, repetitions):
    best = float("inf")
    for _ in range(repetitions):
        start = time.perf_counter()
        run()
        best = min(best, time.perf_counter() - start)
    return best


def main():
    repetitions = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    left = channel(2654435761, 0)
    right = channel(40503, 12345)
    taps = low_pass()
    for name, dtype in (("float64", np.float64), ("float32", np.float32)):
        x = [left.astype(dtype), right.astype(dtype)]
        h = taps.astype(dtype)

        def run():
            for samples in x:
                y = signal.oaconvolve(samples, h, mode="same")
                np.clip(np.trunc(y), -32767, 32767).astype(np.int16)

        seconds = best_seconds(run, repetitions)
        print(f"oaconvolve {name}: {seconds:.3f} s, {FRAMES / seconds / 1e6:.2f} M frames/s")


if __name__ == "__main__":
    main()
