#pragma once
// The Leq viewer's clipboard report: one block a channel with its nine readings, each followed
// by the unit of its group's weighting, CR LF line ends, and one more CR LF at the end. Pure code.
#include <string>
#include <vector>

#include "utilities/LeqSettings.h"

struct LeqReportChannel {
    int channel = 0;        // 0 left, 1 right
    float results[9] = {};  // LeqT, Leq, Lsel, Lpk, Lmax, Lmin, L10, L50, L90
};

// " dB" for Flat (0), " dB(A)", " dB(B)", " dB(C)"; other codes give " dB".
const char* WeightingUnit(int weighting);
std::string FormatLeqReport(const std::vector<LeqReportChannel>& channels, const LeqSettings& settings);
