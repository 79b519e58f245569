// libFuzzer target: arbitrary bytes as a wave file, opened in memory mode and in file mode
// (on the file itself and on a temporary copy). Every wave that opens has its frames, program
// chunks and peaks read, is saved (under another name, and in place) and opened again; the
// frames read back must be the frames read first, so that a save never loses data.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzSupport.h"
#include "wavedata/TWaveFile.h"

namespace {

using fuzzing::Folder;

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

// Touches what a wave shows besides its frames.
void ReadProgramChunks(const TWaveFile& wave) {
    CalibrationSettings cal{};
    wave.GetChannelCalibration(&cal, 0);
    wave.GetChannelCalibration(&cal, 1);
    volatile size_t sink = std::strlen(cal.ChannelName) + std::strlen(wave.m_Metadata) + size_t(wave.m_TimeStamp) +
                           size_t(wave.m_bHasCalibration);
    (void)sink;
}

// Every frame of the wave through the sequential reader, and its peaks.
std::vector<uint8_t> ReadFrames(TWaveFile& wave) {
    const uint32_t block = uint32_t(wave.m_Format.NumChannels) * wave.m_Format.BytesPerSample;
    std::vector<uint8_t> frames(size_t(wave.m_Length) * block);
    wave.SetPosition(0);
    size_t at = 0;
    while (at < frames.size()) {
        const uint32_t chunk = uint32_t(std::min<size_t>(frames.size() - at, 4096 * block));
        if (!wave.ReadNext(frames.data() + at, chunk)) break;
        at += chunk;
    }
    frames.resize(at);
    for (int channel = 0; channel < wave.m_Format.NumChannels; ++channel) {
        float max = 0, min = 0;
        wave.MinMax(0, wave.m_Length, &max, &min, channel, true, false);
        wave.MinMax(0, wave.m_Length, &max, &min, channel, false, true);
        if (wave.m_Length) (void)wave.ReadSample(wave.m_Length - 1, channel, true);
    }
    wave.SetPosition(0);
    return frames;
}

// What a save must keep besides the frames: the program's chunks as the wave held them.
struct Extras {
    uint8_t hasCalibration, hasTimeStamp, hasMetadata;
    CalibrationBlock calibration;
    int64_t timeStamp;
    uint32_t timeOffsetBits;
    std::string metadata;

    explicit Extras(const TWaveFile& wave)
        : hasCalibration(wave.m_bHasCalibration),
          hasTimeStamp(wave.m_bHasTimeStamp),
          hasMetadata(wave.m_bHasMetadata),
          calibration(wave.m_Calibration),
          timeStamp(hasTimeStamp ? wave.m_TimeStamp : 0),
          timeOffsetBits(0),
          metadata(hasMetadata ? wave.m_Metadata : "") {
        if (hasTimeStamp) std::memcpy(&timeOffsetBits, &wave.m_TimeOffset, 4);
        if (!hasCalibration) std::memset(&calibration, 0, sizeof calibration);
    }
    bool operator==(const Extras& o) const {
        return hasCalibration == o.hasCalibration && hasTimeStamp == o.hasTimeStamp && hasMetadata == o.hasMetadata &&
               std::memcmp(&calibration, &o.calibration, sizeof calibration) == 0 && timeStamp == o.timeStamp &&
               timeOffsetBits == o.timeOffsetBits && metadata == o.metadata;
    }
};

// Opens a saved file again: it must hold the frames and the chunks that were saved.
void CheckSaved(const std::string& path, const std::vector<uint8_t>& frames, const Extras& extras) {
    TWaveFile again(path, TWaveFile::kMemoryMode, false, Folder());
    if (again.m_bError) {
        // A wave without frames saves as a file that holds none, which no reader opens.
        if (frames.empty()) return;
        std::fprintf(stderr, "a saved wave of %zu bytes of frames does not open again\n", frames.size());
        std::abort();
    }
    ReadProgramChunks(again);
    if (ReadFrames(again) != frames) {
        std::fprintf(stderr, "a saved wave reads back other frames\n");
        std::abort();
    }
    if (!(Extras(again) == extras)) {
        std::fprintf(stderr, "a saved wave reads back other calibration, time stamp or metadata\n");
        std::abort();
    }
}

void Exercise(const std::string& input, uint16_t mode, bool tempCopy, bool inPlace) {
    const std::string saved = Folder() + "/saved.wav";
    std::filesystem::remove(saved);
    std::vector<uint8_t> frames;
    std::unique_ptr<Extras> extras;
    {
        TWaveFile wave(input, mode, tempCopy, Folder());
        if (wave.m_bError) return;
        ReadProgramChunks(wave);
        frames = ReadFrames(wave);
        if (frames.size() != size_t(wave.m_Length) * wave.m_Format.NumChannels * wave.m_Format.BytesPerSample) {
            std::fprintf(stderr, "an opened wave reads fewer frames than its length\n");
            std::abort();
        }
        if (mode == TWaveFile::kFileMode && !frames.empty()) {
            // A recording continued at the end of the wave.
            const std::vector<uint8_t> more(3 * frames.size() / wave.m_Length, 0x5A);
            wave.SetPosition(wave.m_Length);
            if (!wave.AppendNext(more.data(), uint32_t(more.size()))) {
                std::fprintf(stderr, "frames cannot be appended to an opened wave\n");
                std::abort();
            }
            frames.insert(frames.end(), more.begin(), more.end());
        }
        extras = std::make_unique<Extras>(wave);
        if (!inPlace) wave.SetFileName(saved);
        if (!wave.Save()) return;
    }
    CheckSaved(inPlace ? input : saved, frames, *extras);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = Folder() + "/input.wav";
    WriteFile(input, data, size);
    Exercise(input, TWaveFile::kMemoryMode, false, false);
    Exercise(input, TWaveFile::kFileMode, true, false);
    Exercise(input, TWaveFile::kFileMode, false, false);
    // In place last: it rewrites the input.
    Exercise(input, TWaveFile::kFileMode, false, true);
    WriteFile(input, data, size);
    Exercise(input, TWaveFile::kMemoryMode, false, true);
    return 0;
}
