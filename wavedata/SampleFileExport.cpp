#include "wavedata/SampleFileExport.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "platform/core/FileSystem.h"
#include "wavedata/SampleForm.h"
#include "wavedata/TWaveFile.h"

namespace {

// The value held to [lo, hi] after truncation toward zero.
int64_t TruncateInto(double value, int64_t lo, int64_t hi) {
    if (std::isnan(value)) return 0;
    return int64_t(std::clamp(std::trunc(value), double(lo), double(hi)));
}

template <class T>
void AppendLittleEndian(std::vector<char>& out, T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

}  // namespace

SampleFileExport::SampleFileExport(const TWaveFile& wave, int channel, int ratio, int format)
    : m_Wave(wave),
      m_Channel(wave.m_Format.NumChannels < 2 || channel > 1 || channel < 0 ? 0 : channel),
      m_Ratio(std::max(ratio, 1)),
      m_DataFormat(format),
      m_TotalFrames(wave.GetLength()),
      m_Block(uint32_t(std::max(ratio, 1)) * kBlockFrames, wave.m_Format, uint32_t(std::max(ratio, 1)), true) {
    if (m_DataFormat == kSampleAsciiFloat || m_DataFormat == kSampleBinaryFloat) {
        CalibrationSettings stored{};
        wave.GetChannelCalibration(&stored, m_Channel);
        // Enabled: the channel's calibrated unit; otherwise fractions of full scale.
        m_Block.SetCalibration(&stored);
    }
}

SampleFileExport::~SampleFileExport() { Abandon(); }

bool SampleFileExport::Open(const std::string& target) {
    Abandon();
    m_Target = target;
    // Beside the file the name leads to, so that the finished file can be renamed into place.
    std::error_code ec;
    std::filesystem::path real = std::filesystem::weakly_canonical(target, ec);
    if (ec || real.empty()) real = target;
    const std::filesystem::path folder = real.parent_path();
    std::string pattern =
        (folder.empty() ? std::string(".") : folder.string()) + "/.~" + real.filename().string() + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return false;
    m_File = ::fdopen(fd, "wb");
    if (!m_File) {
        ::close(fd);
        ::unlink(pattern.c_str());
        return false;
    }
    m_TempPath = pattern;
    m_FramesDone = 0;
    return true;
}

void SampleFileExport::AppendValue(uint32_t i) {
    const TWaveFormat& f = m_Block.m_Format;
    char text[64];
    if (m_DataFormat == kSampleAsciiFloat || m_DataFormat == kSampleBinaryFloat) {
        const float normalised = m_Block.ReadSample(i, true);
        if (m_DataFormat == kSampleBinaryFloat) {
            AppendLittleEndian(m_Bytes, normalised);
            return;
        }
        // "%g" of the value as a double, in the C locale.
        const auto end =
            std::to_chars(text, text + sizeof text - 1, double(normalised), std::chars_format::general, 6).ptr;
        *end = '\n';
        m_Bytes.insert(m_Bytes.end(), text, end + 1);
        return;
    }
    // The raw sample relative to the zero level, exactly (a 32-bit integer does not fit a float).
    const double v = DecodeSample(m_Block.GetSamplePointer(i), f) - f.ZeroLevel;
    const double waveFullScale = f.IsFloat ? 1.0 : double(f.MaxSample);
    // An output at least as wide as the wave's samples keeps v; a narrower one, or a float
    // wave, is rescaled to the output's full scale.
    auto rescaled = [&](unsigned outputBytes, double outputFullScale) {
        return (f.IsFloat || f.BytesPerSample > outputBytes) ? v * outputFullScale / waveFullScale : v;
    };
    switch (m_DataFormat) {
    case kSampleAsciiInteger: {
        const int32_t value =
            int32_t(TruncateInto(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
        char* end = std::to_chars(text, text + sizeof text - 1, value).ptr;
        *end = '\n';
        m_Bytes.insert(m_Bytes.end(), text, end + 1);
        return;
    }
    case kSampleBinary8: {
        const double value = f.BytesPerSample == 1 ? v + 127.0 : rescaled(1, 127.0) + 127.0;
        m_Bytes.push_back(char(uint8_t(TruncateInto(value, 0, 255))));
        return;
    }
    case kSampleBinary16:
        AppendLittleEndian(m_Bytes, int16_t(TruncateInto(rescaled(2, 32767.0), -32768, 32767)));
        return;
    case kSampleBinary32:
        AppendLittleEndian(m_Bytes, int32_t(TruncateInto(rescaled(4, 2147483647.0), std::numeric_limits<int32_t>::min(),
                                                         std::numeric_limits<int32_t>::max())));
        return;
    default: return;
    }
}

SampleFileExport::Step SampleFileExport::WriteNextBlock() {
    if (!m_File || m_Block.m_bError || m_FramesDone >= m_TotalFrames) return Step::Written;
    const uint32_t b = std::min(m_TotalFrames - m_FramesDone, kBlockFrames);
    m_Block.FillZero();
    if (!m_Wave.ReadBlock(m_Block.m_pSamples, m_FramesDone, b, m_Channel)) return Step::ReadFailed;
    m_Block.Decimate();
    m_Bytes.clear();
    const uint32_t values = b / uint32_t(m_Ratio);
    for (uint32_t i = 0; i < values; ++i) AppendValue(i);
    if (!m_Bytes.empty() && std::fwrite(m_Bytes.data(), 1, m_Bytes.size(), m_File) != m_Bytes.size())
        return Step::WriteFailed;
    m_FramesDone += b;
    return Step::Written;
}

bool SampleFileExport::Finish() {
    if (!m_File) return false;
    const bool closed = std::fclose(m_File) == 0;
    m_File = nullptr;
    // The finished file takes the target's place as a safe replacement would: the target's
    // permissions, on disk before the rename, a link followed to the file it names.
    const bool moved = closed && platform::ReplaceFileSafely(m_Target, [this](const std::string& path) {
                           return path == m_TempPath || std::rename(m_TempPath.c_str(), path.c_str()) == 0;
                       });
    if (!moved) {
        ::unlink(m_TempPath.c_str());
        m_TempPath.clear();
        return false;
    }
    m_TempPath.clear();
    return true;
}

void SampleFileExport::Abandon() {
    if (m_File) std::fclose(m_File);
    m_File = nullptr;
    if (!m_TempPath.empty()) ::unlink(m_TempPath.c_str());
    m_TempPath.clear();
}
