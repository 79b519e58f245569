// libFuzzer target: arbitrary bytes as the wave image on the clipboard. The image parser must
// describe only frames the image holds; a paste of the image into a small wave of the image's
// own format (insert and overwrite) must keep the wave's frames and add the image's.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/ClipboardService.h"
#include "tests/fuzz/FuzzSupport.h"
#include "wavedata/TWaveFile.h"
#include "wavedata/WaveFileLayout.h"

namespace {

using fuzzing::Folder;

void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void SetClipboard(const std::vector<uint8_t>& image) {
    platform::ClipboardSession clipboard;
    if (!clipboard.IsOpen()) Fail("the clipboard does not open");
    clipboard->Empty();
    clipboard->SetData(platform::kClipboardWave, image);
}

std::vector<uint8_t> Frames(const TWaveFile& wave) {
    const size_t block = size_t(wave.m_Format.NumChannels) * wave.m_Format.BytesPerSample;
    const uint8_t* p = static_cast<const uint8_t*>(wave.m_pData);
    return std::vector<uint8_t>(p, p + wave.m_Length * block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Folder();
    const std::vector<uint8_t> image(data, data + size);
    TWaveFormat format;
    size_t offset = 0;
    uint32_t frames = 0;
    std::string error;
    if (!wavefile::ParseWaveImage(image, &format, &offset, &frames, &error)) {
        if (error.empty()) Fail("a refused image gives no message");
        return 0;
    }
    const size_t block = size_t(format.NumChannels) * format.BytesPerSample;
    if (block == 0 || offset > image.size() || size_t(frames) * block > image.size() - offset)
        Fail("the parsed frames lie outside the image");
    const std::vector<uint8_t> clip(image.begin() + std::ptrdiff_t(offset),
                                    image.begin() + std::ptrdiff_t(offset + size_t(frames) * block));

    // A small wave of the same format with frames of its own.
    constexpr uint32_t kFrames = 5;
    for (int over = 0; over < 2; ++over) {
        TWaveFile wave(kFrames + frames + 8, format, Folder());
        if (wave.m_bError || !wave.m_pData) return 0;
        std::vector<uint8_t> own(kFrames * block);
        for (size_t i = 0; i < own.size(); ++i) own[i] = uint8_t(0xA5 ^ i);
        std::memcpy(wave.m_pData, own.data(), own.size());
        wave.m_Length = kFrames;
        SetClipboard(image);
        const float at = 2.0f / float(format.SamplingRate ? format.SamplingRate : 1);
        if (over)
            wave.PasteOverSeconds(at);
        else
            wave.PasteInsertSeconds(at);
        if (frames == 0 || format.SamplingRate == 0) continue;
        const uint32_t start = wave.SecondsToFrames(at);
        std::vector<uint8_t> want(own.begin(), own.begin() + std::ptrdiff_t(start * block));
        want.insert(want.end(), clip.begin(), clip.end());
        const size_t after = over ? std::min<size_t>(own.size(), want.size()) : start * block;
        if (after < own.size()) want.insert(want.end(), own.begin() + std::ptrdiff_t(after), own.end());
        if (Frames(wave) != want) Fail("a paste changed other frames than it should");
    }
    return 0;
}
