/*
 * Writes the visible bins of one or two spectra as tab-separated text. The clipboard and file
 * versions differ in heading and line ends but share AppendLines, so the same export gives the
 * same numbers in both.
 */
#include "plots/SpectrumTextExport.h"

#include <locale.h>
#include <cstdio>
#include <cstring>

#include "analysis/TSpectralData.h"
#include "plots/PhaseTextCopy.h"

namespace {

// The length is bounded by the array, so a name that fills it without a terminating zero is still
// read correctly.
std::string ResultName(const TSpectralData& s) { return std::string(s.m_Name, strnlen(s.m_Name, sizeof s.m_Name)); }

const char* XColumn(const SpectrumExport& e) { return e.quefrency ? "Quefrency (msec)" : "Freq(Hz)"; }

double ValueOf(const TSpectralData& s, unsigned bin, bool peakHold) {
    return peakHold ? s.GetPeakHoldValue(bin) : s.GetValue(bin, false);
}

// The "C" numeric locale on this thread for its lifetime, so that "%g" writes a point.
class CNumericLocale {
public:
    // Only the calling thread's locale changes. If the locale cannot be created, the thread keeps
    // its own and the destructor does nothing.
    CNumericLocale() : m_C(newlocale(LC_NUMERIC_MASK, "C", locale_t(0))), m_Old(m_C ? uselocale(m_C) : locale_t(0)) {}
    ~CNumericLocale() {
        if (!m_C) return;
        // The old locale goes back first, because freeing one still in use is undefined.
        uselocale(m_Old);
        freelocale(m_C);
    }
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    locale_t m_C;
    locale_t m_Old;
};

// The value lines, each ended by `eol`.
void AppendLines(std::string& text, const SpectrumExport& e, const char* eol) {
    const CNumericLocale point;
    // With last below first the unsigned difference would wrap and ask for a huge block. The 40
    // bytes a line are only an estimate, and the string grows when lines are longer.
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

std::string SpectrumFileText(const SpectrumExport& e, int channel, const char* eol) {
    if (!e.spectrum) return {};
    std::string text = ";Channel: " + std::to_string(channel) + " " + ResultName(*e.spectrum) + eol + ";" + XColumn(e) +
                       "\t" + e.spectrum->GetUnitsLabel(false) + eol;
    AppendLines(text, e, eol);
    return text;
}

std::vector<uint8_t> SpectrumLinkBlock() { return DataLinkBlock("Spectrum"); }
