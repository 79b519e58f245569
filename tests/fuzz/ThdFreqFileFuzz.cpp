// A damaged .thd result file: read as the THD-versus-frequency window loads one, its plot
// settings taken over as the window takes them, and the panes' scales, pixel lookups and labels
// built for a window of a size the first two bytes give. Nothing may run without end on the
// file's numbers; a file that was read is written again and must read back as it was read.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "TextFuzzSupport.h"
#include "utilities/ThdFreqFile.h"
#include "utilities/ThdFreqScales.h"
#include "utilities/ThdFreqSettings.h"

namespace {

bool SamePoints(const std::vector<ThdFreqPoint>& a, const std::vector<ThdFreqPoint>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}
// The same float, NaN payloads included.
bool Same(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    fuzz_support::Boxes();
    const std::string path = fuzz_support::WriteInput("input.thd", data + 2, size - 2);
    ThdFreqFileContents c;
    if (ReadThdFreqFile(path, c) != ThdFreqReadStatus::Ok) {
        if (!c.Left.empty() || !c.Right.empty()) fuzz_support::Fail("a refused file left points");
        return 0;
    }
    if (c.Count <= 0 || c.Left.size() != size_t(c.Count) || (!c.Right.empty() && c.Right.size() != c.Left.size()))
        fuzz_support::Fail("arrays of another size than the count");

    // The window's plot settings after the load.
    ThdFreqSettings s = ThdFreqSettings::Defaults();
    s.FreqScaleType = data[0] & 1;
    s.AmpScaleType = (data[0] >> 1) & 1;
    if (c.StartFreq > 0.0f) s.StartFreq = c.StartFreq;
    if (c.StopFreq > 0.0f && c.StopFreq > c.StartFreq) s.StopFreq = c.StopFreq;
    if (c.PlotTop > 0.0f) s.PlotTop = c.PlotTop;
    if (c.PlotBottom > 0.0f && c.PlotBottom < c.PlotTop) s.PlotBottom = c.PlotBottom;
    const int width = 1 + data[1] * 4;
    const int height = 1 + data[1] * 2;
    const std::vector<float> columns = ThdFreqFrequencyTable(s, width);
    const std::vector<float> rows = ThdFreqValueTable(s, height);
    for (const ThdFreqPoint& p : c.Left) {
        const int x = ThdFreqPixelOf(columns, p.Frequency);
        const int y = ThdFreqPixelOf(rows, p.Value);
        if ((x != kThdFreqNoPixel && (x < 0 || x >= int(columns.size()))) ||
            (y != kThdFreqNoPixel && (y < 0 || y >= int(rows.size()))))
            fuzz_support::Fail("a pixel outside its table");
    }
    if (ThdFreqFrequencyLabels(s, columns).size() > size_t(width) || ThdFreqValueLabels(s, rows).size() > size_t(height))
        fuzz_support::Fail("more labels than pixels");

    const std::string again = fuzz_support::Folder().File("again.thd");
    if (WriteThdFreqFile(again, c) != ThdFreqWriteStatus::Ok) fuzz_support::Fail("the points read could not be written");
    ThdFreqFileContents read;
    if (ReadThdFreqFile(again, read) != ThdFreqReadStatus::Ok) fuzz_support::Fail("a written file does not read");
    if (read.Count != c.Count || read.ThdOnly != c.ThdOnly || !SamePoints(read.Left, c.Left) ||
        !SamePoints(read.Right, c.Right) || !Same(read.StartFreq, c.StartFreq) || !Same(read.StopFreq, c.StopFreq) ||
        !Same(read.PlotTop, c.PlotTop) || !Same(read.PlotBottom, c.PlotBottom))
        fuzz_support::Fail("a written file reads back otherwise");
    fuzz_support::Boxes().Clear();
    return 0;
}
