#include "plots/SpectrumTextExport.h"

#include <cstdio>
#include <cstring>

#include "analysis/TSpectralData.h"
#include "plots/PhaseTextCopy.h"

namespace {

std::string ResultName(const TSpectralData& s) { return std::string(s.m_Name, strnlen(s.m_Name, sizeof s.m_Name)); }

const char* XColumn(const SpectrumExport& e) { return e.quefrency ? "Quefrency (msec)" : "Freq(Hz)"; }

double ValueOf(const TSpectralData& s, unsigned bin, bool peakHold) {
    return peakHold ? s.GetPeakHoldValue(bin) : s.GetValue(bin, false);
}

// The value lines, each ended by `eol`.
void AppendLines(std::string& text, const SpectrumExport& e, const char* eol) {
    if (e.last >= e.first) text.reserve(text.size() + std::size_t(e.last - e.first + 1) * 40);
    char line[160];
    for (unsigned bin = e.first; bin <= e.last; ++bin) {
        const double x = double(e.spectrum->BinToFrequency(bin)) * e.xFactor;
        const double y = ValueOf(*e.spectrum, bin, e.peakHold);
        if (e.second)
            std::snprintf(line, sizeof line, "%g\t%g\t%g%s", x, y, ValueOf(*e.second, bin, e.peakHold), eol);
        else
            std::snprintf(line, sizeof line, "%g\t%g%s", x, y, eol);
        text += line;
        if (bin == e.last) break;  // last may be the largest unsigned
    }
}

}  // namespace

std::string SpectrumClipboardText(const SpectrumExport& e) {
    if (!e.spectrum) return {};
    std::string text = std::string(";") + XColumn(e) + "\t" + e.spectrum->GetUnitsLabel(false) + ": " +
                       ResultName(*e.spectrum) + "\r\n";
    AppendLines(text, e, "\r\n");
    return text;
}

std::string SpectrumFileText(const SpectrumExport& e, int channel) {
    if (!e.spectrum) return {};
    std::string text = ";Channel: " + std::to_string(channel) + " " + ResultName(*e.spectrum) + "\n" + ";" +
                       XColumn(e) + "\t" + e.spectrum->GetUnitsLabel(false) + "\n";
    AppendLines(text, e, "\n");
    return text;
}

std::vector<uint8_t> SpectrumLinkBlock() { return DataLinkBlock("Spectrum"); }
