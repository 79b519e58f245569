/*
 * Turns phase readings into clipboard strings and builds the fixed-size link block that goes with
 * them. The text builders format into a stack buffer and return a string; the block builder relies
 * on a zeroed vector for its terminators.
 */
#include "plots/PhaseTextCopy.h"

#include <cstdio>
#include <cstring>

#include "analysis/TSpectralData.h"

namespace {

constexpr std::size_t kLinkBytes = 128;
constexpr std::size_t kLinkItemChars = 100;

}  // namespace

std::string PhaseValuesText(const TSpectralData& main, const TSpectralData* second, unsigned first, unsigned last) {
    std::string text = ";Freq(Hz)\tPhase (deg) ";
    text.append(main.m_Name, strnlen(main.m_Name, sizeof main.m_Name));
    text += "\r\n";
    // The test keeps the unsigned difference from wrapping when last is below first; 40 characters
    // a line is only a reservation, not a limit.
    if (last > first) text.reserve(text.size() + std::size_t(last - first) * 40);
    char line[128];
    for (unsigned bin = first; bin < last; ++bin) {
        const double f = main.BinToFrequency(bin);
        const double phase = main.GetPhase(int(bin));
        if (second)
            std::snprintf(line, sizeof line, "%g\t%g\t%g\r\n", f, phase, double(second->GetPhase(int(bin))));
        else
            std::snprintf(line, sizeof line, "%g\t%g\r\n", f, phase);
        text += line;
    }
    return text;
}

std::vector<uint8_t> DataLinkBlock(const std::string& item) {
    // Service and topic, each ended by a NUL, then the item, its NUL and the closing NUL; the
    // block is zeroed, so the NULs are the bytes left untouched.
    std::vector<uint8_t> block(kLinkBytes, 0);
    // At most 8 + 5 + 100 = 113 bytes are copied, so at least 15 of the 128 stay zero and end the
    // item.
    const std::string text = std::string("Quorvex") + '\0' + "Data" + '\0' + item.substr(0, kLinkItemChars);
    std::memcpy(block.data(), text.data(), text.size());
    return block;
}

std::vector<uint8_t> PhaseLinkBlock() { return DataLinkBlock("Phase"); }

std::string CursorValuesText(double frequency, double phase) {
    char text[128];
    std::snprintf(text, sizeof text, "Freq=\t%5.4f\r\nPhase=\t%5.4f\r\n", frequency, phase);
    return text;
}
