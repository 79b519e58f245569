#pragma once
// The spectrum view's visible values as text: the clipboard table (CR LF lines, with the link
// block that names the spectrum data) and the text file (LF lines, with the channel). Pure code.
#include <cstdint>
#include <string>
#include <vector>

class TSpectralData;

// What an export lists: bins `first` … `last` (both included) of the primary spectrum and,
// when there is one, the secondary spectrum as a third column; the averaged values or, with
// `peakHold`, the peak-hold values. Frequencies are multiplied by `xFactor` (the quefrency
// factor), and `quefrency` names the x column "Quefrency (msec)" in place of "Freq(Hz)".
struct SpectrumExport {
    const TSpectralData* spectrum = nullptr;
    const TSpectralData* second = nullptr;
    unsigned first = 0;
    unsigned last = 0;
    bool peakHold = false;
    double xFactor = 1.0;
    bool quefrency = false;
};

// ";Freq(Hz)\t<unit>: <name>\r\n" (or ";Quefrency (msec)\t…"), then "%g\t%g[\t%g]\r\n" a bin.
// The unit is the primary spectrum's label of its amplitude scale, the name its result name.
std::string SpectrumClipboardText(const SpectrumExport& e);

// ";Channel: <channel> <name>", ";Freq(Hz)\t<unit>" (or ";Quefrency (msec)\t<unit>"), then
// "%g\t%g[\t%g]" a bin, each line ended by `eol`. Numbers always have a point, whatever the
// process's numeric locale; the name and the unit are copied as they stand.
std::string SpectrumFileText(const SpectrumExport& e, int channel, const char* eol = "\n");

// The clipboard link to the spectrum data: service "Quorvex", topic "Data", item "Spectrum".
std::vector<uint8_t> SpectrumLinkBlock();
