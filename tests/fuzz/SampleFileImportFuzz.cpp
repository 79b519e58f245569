// A damaged or foreign sample file given to File › Import: examined, scaled and converted in the
// steps the import's dialog takes, with import options taken from the first bytes (data type,
// channels, precision, header, scaling). The conversion must deliver exactly the frames the
// examination counted, each sample within its precision's range, and the scale and offset must
// be finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "TextFuzzSupport.h"
#include "wavedata/SampleFileImport.h"
#include "wavedata/TWaveData.h"

namespace {

constexpr size_t kOptionBytes = 3;
constexpr uint32_t kBlockFrames = 4096;

ImportSettings Options(const uint8_t* data) {
    ImportSettings settings;
    settings.DataType = uint16_t(data[0] % 6);
    settings.NumChannels = uint16_t(1 + (data[0] >> 3) % 2);
    settings.BytesPerSample = uint16_t(1 + (data[0] >> 4) % 4);
    settings.ScalingOption = uint16_t(data[1] % 3);
    settings.HeaderPresent = (data[1] >> 2) & 1;
    settings.HeaderSize = data[2];
    settings.DataValue = (data[1] & 0x10) ? 0.0f : 2.5f;
    settings.EqualsValue = (data[1] & 0x20) ? -1.0f : 94.0f;
    settings.UnitCode = 2;
    return settings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kOptionBytes) return 0;
    fuzz_support::Boxes();
    const ImportSettings settings = Options(data);
    const std::string path = fuzz_support::WriteInput("input.txt", data + kOptionBytes, size - kOptionBytes);

    SampleFileImport import(settings);
    if (!import.Open(path)) fuzz_support::Fail("a regular file did not open");
    import.SkipHeader();
    import.Examine();
    import.Rewind();
    import.SkipHeader();
    CalibrationBlock calibration{};
    import.ComputeScaling(&calibration);
    if (!std::isfinite(import.Scale()) || !std::isfinite(import.Offset())) fuzz_support::Fail("a scale not finite");

    const TWaveFormat& format = import.Format();
    TWaveData buffer(kBlockFrames, format);
    if (buffer.m_bError) return 0;
    uint64_t converted = 0;
    for (;;) {
        const uint64_t left = import.TotalFrames() - converted;
        if (left == 0) break;
        const uint32_t wanted = uint32_t(std::min<uint64_t>(left, kBlockFrames));
        const uint32_t frames = import.ConvertFrames(buffer, wanted);
        if (frames > wanted) fuzz_support::Fail("more frames converted than asked for");
        for (uint32_t f = 0; f < frames; ++f)
            for (int c = 0; c < format.NumChannels; ++c) {
                const float v = buffer.ReadSample(f, c, false);
                if (!(v >= float(format.MinSample) && v <= float(format.MaxSample)))
                    fuzz_support::Fail("a sample beyond its precision's range");
            }
        converted += frames;
        if (frames < wanted) fuzz_support::Fail("the conversion delivered fewer frames than the examination counted");
    }
    import.Close();
    fuzz_support::Boxes().Clear();
    return 0;
}
