#!/usr/bin/env python3
"""Times scipy.signal's Welch spectra, cross spectrum and coherence of a stereo 16-bit WAV file
in float64: the analysis PostProcessBench runs on the same file (8192 points, Hann window, 50 %
overlap, every segment averaged), from reading the file to the last result.

Usage: ScipyWelch.py FILE [BIN]
Prints the seconds taken, the coherence at BIN (default 171), which PostProcessBench prints
for its own result beside it, and the processor seconds the process took meanwhile.
"""
import sys
import time

import numpy as np
from scipy import signal
from scipy.io import wavfile


def main():
    path = sys.argv[1]
    bin_index = int(sys.argv[2]) if len(sys.argv) > 2 else 171
    start = time.perf_counter()
    cpu_start = time.process_time()
    rate, data = wavfile.read(path)
    left = data[:, 0].astype(np.float64)
    right = data[:, 1].astype(np.float64)
    del data
    options = dict(fs=rate, window="hann", nperseg=8192, noverlap=4096)
    _, pxx = signal.welch(left, **options)
    _, pyy = signal.welch(right, **options)
    _, pxy = signal.csd(left, right, **options)
    _, cxy = signal.coherence(left, right, **options)
    seconds = time.perf_counter() - start
    cpu_seconds = time.process_time() - cpu_start
    print(f"{seconds:.3f} {cxy[bin_index]:.9g} {cpu_seconds:.3f}")


if __name__ == "__main__":
    main()
