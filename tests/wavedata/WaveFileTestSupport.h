/*
 * Builds the inputs and reads back the outputs that wave tests compare: repeatable sample frames,
 * raw RIFF bytes, and waves held in memory or recorded to a file. A test usually picks a format,
 * generates frames for it, turns them into a wave or a hand-made file, then compares bytes, fields
 * or format afterwards. Buffers of frames are interleaved and must hold whole frames, because
 * offsets and counts are derived from the frame size in bytes. The functions share no state, so
 * the same arguments give the same generated bytes.
 */
#pragma once
// Helpers of the wave file tests: formats, deterministic frames in every sample form, file
// bytes, little-endian fields and waves built from frames.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "wavedata/ImportSettings.h"
#include "wavedata/TWaveFile.h"

namespace wavetest {

inline TWaveFormat Format(uint32_t rate, unsigned channels, unsigned bytes, bool isFloat = false) {
    TWaveFormat format;
    format.Set(rate, channels, bytes, isFloat);
    return format;
}

// Import options of a data type into a wave of `channels` and `bytes`, scaled as `scaling` says.
inline ImportSettings ImportOptions(uint16_t type, uint16_t channels, uint16_t bytes, uint16_t scaling) {
    ImportSettings s;
    s.DataType = type;
    s.NumChannels = channels;
    s.BytesPerSample = bytes;
    s.ScalingOption = scaling;
    return s;
}

// Bytes in one frame across its channels, for example 2 channels of 3 bytes give 6. Callers divide
// by this, so a format with zero channels or zero bytes per sample must not reach them.
inline uint32_t Block(const TWaveFormat& f) { return uint32_t(f.NumChannels) * f.BytesPerSample; }

// Frames of pseudo-random samples that reach both ends of the format's range.
inline std::vector<uint8_t> Frames(const TWaveFormat& f, uint32_t frames, uint32_t seed = 1) {
    std::vector<uint8_t> out(size_t(frames) * Block(f));
    // The seed alone fixes the sequence, so a test can regenerate its expected frames. Unsigned
    // 64-bit arithmetic wraps on overflow, which the generator relies on.
    uint64_t state = seed * 6364136223846793005ull + 1442695040888963407ull;
    size_t samples = size_t(frames) * f.NumChannels;
    for (size_t i = 0; i < samples; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The upper half is used because the low bits of a generator with a power-of-two modulus
        // repeat after short periods.
        uint32_t r = uint32_t(state >> 32);
        uint8_t* p = &out[i * f.BytesPerSample];
        if (f.IsFloat) {
            float v = float(int32_t(r)) / 2147483648.0f;  // within [-1, 1)
            if (i == 0) v = 1.0f;
            // Four bytes are copied whatever BytesPerSample says, so a float format must have 4
            // bytes per sample.
            std::memcpy(p, &v, 4);
        } else {
            // Keeps as many one bits as the sample has, then drops the sign bit: 2 bytes give
            // 0xFFFF, then 0x7FFF. The width must be 1 to 4 bytes for the shift to be valid.
            if (i == 0) r = 0xFFFFFFFFu >> (32 - 8 * f.BytesPerSample) >> 1;  // positive full scale
            for (unsigned b = 0; b < f.BytesPerSample; ++b) p[b] = uint8_t(r >> (8 * b));
        }
    }
    return out;
}

// A file that cannot be opened yields an empty vector, the same result as an empty file.
inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The checked at() throws std::out_of_range when the buffer is too short, so a truncated file
// fails the test instead of reading past the end.
inline uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 | uint32_t(b.at(at + 2)) << 16 |
           uint32_t(b.at(at + 3)) << 24;
}
inline uint32_t Le16(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8;
}
inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
inline void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void PutId(std::vector<uint8_t>& b, const char* id) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(id[i]));
}
// The size field holds the unpadded length, while an odd payload gets one extra zero byte so the
// next chunk starts at an even offset. Five bytes of data therefore store size 5 and append 14
// bytes in total.
inline void PutChunk(std::vector<uint8_t>& b, uint32_t id, const std::vector<uint8_t>& data) {
    Put32(b, id);
    Put32(b, uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    if (data.size() & 1) b.push_back(0);
}
// Puts the first character in the lowest byte, so Put32 writes the four letters in reading order.
inline uint32_t Id(const char* s) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

// A wave file written byte by byte: "fmt " with the given fields, then data, then `after`
// (chunks that follow the RIFF chunk).
inline std::vector<uint8_t> HandMadeWave(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t block,
                                         const std::vector<uint8_t>& data, const std::vector<uint8_t>& after = {}) {
    std::vector<uint8_t> fmt;
    Put16(fmt, tag);
    Put16(fmt, channels);
    Put32(fmt, rate);
    Put32(fmt, rate * block);
    Put16(fmt, block);
    // Bits per sample follow from the frame size: block 4 with 2 channels gives 16. Zero channels
    // store 0, which avoids a division by zero and lets a test build such a header.
    Put16(fmt, channels ? 8 * (block / channels) : 0);
    std::vector<uint8_t> form;
    PutId(form, "WAVE");
    PutChunk(form, Id("fmt "), fmt);
    PutChunk(form, Id("data"), data);
    std::vector<uint8_t> file;
    // The RIFF size covers "WAVE" and both chunks: 100 data bytes give 4 + 24 + 108 = 136. The
    // bytes of `after` are appended later and are not counted in it.
    PutChunk(file, Id("RIFF"), form);
    file.insert(file.end(), after.begin(), after.end());
    return file;
}

// A memory-mode wave holding the frames, named `name` when given.
inline std::unique_ptr<TWaveFile> MemoryWave(const TWaveFormat& f, const std::vector<uint8_t>& frames,
                                             const std::string& folder, const std::string& name = "") {
    // The division ignores a partial frame but the copy below takes every byte, so `frames` must
    // be an exact multiple of the frame size.
    uint32_t count = uint32_t(frames.size() / Block(f));
    auto wave = std::make_unique<TWaveFile>(count, f, folder);
    if (count) std::memcpy(wave->m_pData, frames.data(), frames.size());
    wave->m_Length = count;
    if (!name.empty()) wave->SetFileName(name);
    return wave;
}

// A wave of the frames named `path`: a memory-mode wave, or a file-mode recording that took
// them in uneven blocks, as a sound card delivers them.
inline std::unique_ptr<TWaveFile> NewWave(const TWaveFormat& f, const std::vector<uint8_t>& frames,
                                          const std::string& folder, const std::string& path, bool streamed) {
    if (!streamed) return MemoryWave(f, frames, folder, path);
    auto wave = std::make_unique<TWaveFile>(f, false, folder);
    const size_t block = Block(f), total = frames.size() / block;
    // Block sizes in frames, used in rotation: 1200 frames arrive as 100, 1, 1000 and a final 99,
    // cut short by the minimum below.
    const size_t sizes[] = {100, 1, 1000};
    for (size_t at = 0, i = 0; at < total; ++i) {
        size_t n = std::min(sizes[i % 3], total - at);
        // AppendNext is given a byte count, not frames. A failed append is recorded in the wave's
        // error flag and the loop still advances, so it ends either way.
        if (!wave->AppendNext(&frames[at * block], uint32_t(n * block))) wave->m_bError = 1;
        at += n;
    }
    wave->SetFileName(path);
    return wave;
}

// EXPECT checks do not stop the test, so one run reports every field that differs.
inline void ExpectFormat(const TWaveFile& wave, const TWaveFormat& f) {
    EXPECT_EQ(wave.m_Format.SamplingRate, f.SamplingRate);
    EXPECT_EQ(wave.m_Format.NumChannels, f.NumChannels);
    EXPECT_EQ(wave.m_Format.BytesPerSample, f.BytesPerSample);
    EXPECT_EQ(wave.m_Format.IsFloat, f.IsFloat);
}

// All frames [0, m_Length) of a wave in either mode, through ReadBlock.
inline std::vector<uint8_t> AllFrames(const TWaveFile& wave) {
    std::vector<uint8_t> out(size_t(wave.m_Length) * Block(wave.m_Format));
    // A failed read returns an empty vector, so comparing it with non-empty expected frames fails.
    // An empty wave skips the read and also returns an empty vector.
    if (wave.m_Length && !wave.ReadBlock(out.data(), 0, wave.m_Length, 2)) out.clear();
    return out;
}

inline CalibrationBlock SampleCalibration() {
    // Value initialization zeroes the fields not set below, which keeps the block's contents
    // repeatable.
    CalibrationBlock block{};
    block.Left.IsEnabled = 1;
    block.Left.CalRatio = 2.5f;
    block.Left.PctFullScale = 0.25f;
    std::strcpy(block.Left.LabelLinear, "Pressure (Pa)");
    std::strcpy(block.Left.ChannelName, "Mic A");
    // Right starts as a copy of Left, then gets its own ratio and name, so a test can notice
    // swapped or duplicated channels.
    block.Right = block.Left;
    block.Right.CalRatio = 4.0f;
    std::strcpy(block.Right.ChannelName, "Mic B");
    return block;
}

inline std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    // Directory iteration has no specified order, so the names are sorted to compare against a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace wavetest
