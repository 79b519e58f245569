// A damaged or hand-edited overlay (.ovl) file: its name read alone, then the whole curve read as
// plain and as band data, and looked up at the frequencies a spectrum view sweeps over. A curve
// that was read holds at most the table's points, looks up finite levels, and written again
// reads back with the same points (a band curve writes one point a band).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "TextFuzzSupport.h"
#include "analysis/ScalingSettings.h"
#include "plots/TOverlayData.h"

namespace {

// Levels over the table's span and beyond it, column by column as a view draws them.
void Sweep(TOverlayData& overlay) {
    const float first = overlay.m_Points[0].x;
    const float last = overlay.m_Points[overlay.m_PointCount - 1].x;
    const float span = std::isfinite(last - first) ? last - first : 0.0f;
    for (int column = -2; column <= 66; ++column) {
        const float f1 = first + span * float(column) / 64.0f;
        const float f2 = first + span * float(column + 1) / 64.0f;
        const float level = overlay.GetLevelInRange(f1, f2);
        if (!std::isfinite(level) && std::isfinite(overlay.LevelAt(f2))) fuzz_support::Fail("a range level not finite");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::Boxes();
    const std::string path = fuzz_support::WriteInput("input.ovl", data, size);
    const std::string again = fuzz_support::Folder().File("again.ovl");
    const TOverlayData named(0.0f, path, 0, true, false);
    if (named.Name().size() >= size_t(TOverlayData::kNameChars)) fuzz_support::Fail("a name longer than its field");
    for (const int scale : {0, int(kFreqScaleOctave)}) {
        TOverlayData overlay(3.0f, path, scale, false, false);
        if (!overlay.HasCurve()) continue;
        if (overlay.m_PointCount < 3 || overlay.m_PointCount > TOverlayData::kMaxFilePoints)
            fuzz_support::Fail("a curve of a point count the reader refuses");
        Sweep(overlay);
        if (!overlay.WriteFile(again, overlay.Name())) fuzz_support::Fail("a curve read could not be written");
        const TOverlayData read(3.0f, again, scale, false, false);
        if (!read.HasCurve() || read.m_PointCount != overlay.m_PointCount)
            fuzz_support::Fail("a written curve reads back with other points");
    }
    fuzz_support::Boxes().Clear();
    return 0;
}
