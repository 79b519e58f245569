// A damaged .rvb result file: read as the RT-60 window loads one, then its decays smoothed and
// its reverberation times evaluated with options taken from the first two bytes (smoothing,
// extrapolation, decay start offset as the window applies it). Whatever the slices hold, the
// evaluation stays inside the table; a file that was read is written again and must read back
// slice for slice as written.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "TextFuzzSupport.h"
#include "utilities/ReverbFile.h"
#include "utilities/ReverbMeasurement.h"
#include "utilities/ReverbSettings.h"

namespace {

ReverbSettings Options(const uint8_t* data) {
    ReverbSettings s = ReverbSettings::Defaults();
    s.SmoothingMethod = data[0] % 3;
    s.ExtrapolationMethod = (data[0] >> 2) % 3;
    s.SmoothingAverageTime = (data[0] & 0x80) ? 0.5f : 0.1f;
    // The window takes an offset of 0 … 1000 ms, any other as 0.
    const int offset = data[1] * 5;
    s.StartTimeOffsetMsec = offset > 1000 ? 0 : offset;
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    fuzz_support::Boxes();
    const ReverbSettings settings = Options(data);
    const std::string path = fuzz_support::WriteInput("input.rvb", data + 2, size - 2);

    ReverbMeasurement m;
    ReverbFileContents contents;
    if (ReadReverbFile(path, m.m_Slices, contents) != ReverbFileResult::Ok) {
        if (m.m_Slices.Exists()) fuzz_support::Fail("a refused file left slices");
        return 0;
    }
    if (contents.SliceCount <= 0 || contents.SliceCount > m.m_Slices.Capacity() || contents.BandCount < 1 ||
        contents.BandCount > kReverbMaxBands)
        fuzz_support::Fail("counts the table cannot hold");
    m.m_bFromFile = 1;
    m.m_SliceCount = contents.SliceCount;
    m.m_BandCount = contents.BandCount;
    // The window's maximum decay time: the last slice's time in whole seconds, 1 … 3600.
    const double last = std::floor(double(m.SliceTime(m.m_SliceCount - 1)) + 0.5);
    m.m_MaxDecayTime = last >= 1.0 ? float(std::min(last, 3600.0)) : 1.0f;
    m.ComputeTiming();
    m.SmoothDecays(settings);
    m.ComputeReverbTimes(settings);

    const std::string again = fuzz_support::Folder().File("again.rvb");
    if (WriteReverbFile(again, m.m_Slices.Data(), m.m_SliceCount, m.m_BandCount, settings.StartTimeOffsetMsec) !=
        ReverbWriteResult::Ok)
        fuzz_support::Fail("the slices read could not be written");
    ReverbSliceTable read;
    ReverbFileContents readContents;
    if (ReadReverbFile(again, read, readContents) != ReverbFileResult::Ok)
        fuzz_support::Fail("a written file does not read");
    if (readContents.SliceCount != m.m_SliceCount || readContents.BandCount != m.m_BandCount ||
        readContents.OffsetMsec != settings.StartTimeOffsetMsec || readContents.Magic != kReverbFileMagic)
        fuzz_support::Fail("a written file reads back other counts");
    if (std::memcmp(read.Data(), m.m_Slices.Data(), sizeof(ReverbSlice) * size_t(m.m_SliceCount)) != 0)
        fuzz_support::Fail("a written file reads back other slices");
    fuzz_support::Boxes().Clear();
    return 0;
}
