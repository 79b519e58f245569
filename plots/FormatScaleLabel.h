#pragma once
// The plot number format: the text of an amplitude-axis number, with as many digits as its
// magnitude needs. The spectrum, time-series, spectrogram and 3-D surface views label their
// linear scales with it; the spectrum view also its dB and log-magnitude scales.
#include <string>

// "0.0" below 1e-7 in magnitude; else by magnitude "%3.1e" below 0.001, "%1.3f" below 0.01,
// "%1.2f" below 0.1, "%3.2f" below 100, "%3.1f" below 1000, "%3.0f" below 10000 and "%3.1e"
// above. An exponent keeps its sign and loses its leading zeros: "1.0e-5", "1.2e+4".
std::string FormatScaleLabel(double value);
