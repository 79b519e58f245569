/*
 * Builds the report text by walking the channels in the order given and printing a block for each
 * with a single format string, taking the unit behind every reading from WeightingUnit. The
 * settings supply just the reference time and the weighting codes; nothing is recalculated, so the
 * readings must already have been measured with those weightings.
 */
#include "utilities/LeqReportText.h"

#include <cstdio>

const char* WeightingUnit(int weighting) {
    switch (weighting) {
    case 1: return " dB(A)";
    case 2: return " dB(B)";
    case 3: return " dB(C)";
    default: return " dB";
    }
}

std::string FormatLeqReport(const std::vector<LeqReportChannel>& channels, const LeqSettings& s) {
    std::string text;
    for (const LeqReportChannel& c : channels) {
        // The arguments below follow the index order of results: r[4] and r[5] share one
        // weighting, r[6] to r[8] another.
        const float* r = c.results;
        // The readings are finite levels, so a block stays well inside the buffer; a longer
        // one would be cut, never overrun.
        char block[4000];
        std::snprintf(block, sizeof block,
                      "Channel %d\r\nLeq(t) Ref Time = %d sec\r\n\r\n"
                      "Leq(t)  \t%6.2f \t%s\r\nLeq  \t%6.2f \t%s\r\nLsel  \t%6.2f  \t%s\r\n"
                      "Lpk  \t%6.2f  \t%s\r\nLmax  \t%6.2f  \t%s\r\nLmin   \t%6.2f  \t%s\r\n"
                      "L10  \t%6.2f  \t%s\r\nL50   \t%6.2f  \t%s\r\nL90  \t%6.2f \t%s\r\n\r\n",
                      c.channel, int(s.LeqT_RefTimeSec), double(r[0]), WeightingUnit(s.LeqT_Weight), double(r[1]),
                      WeightingUnit(s.Leq_Weight), double(r[2]), WeightingUnit(s.Lsel_Weight), double(r[3]),
                      WeightingUnit(s.Lpk_Weight), double(r[4]), WeightingUnit(s.Lmaxmin_Weight), double(r[5]),
                      WeightingUnit(s.Lmaxmin_Weight), double(r[6]), WeightingUnit(s.Lstats_Weight), double(r[7]),
                      WeightingUnit(s.Lstats_Weight), double(r[8]), WeightingUnit(s.Lstats_Weight));
        text += block;
    }
    // With no channels this line end is the whole report.
    text += "\r\n";
    return text;
}
