#pragma once
// The 44-byte header of a PCM wave file that a benchmark writes before its frames, and files
// written with it.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

inline void PutLittleEndian(std::ofstream& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(char((value >> (8 * i)) & 0xFF));
}

// RIFF, fmt and data chunk headers of a 16-bit file of `channels` and `frames` frames at `rate`.
inline void WriteWave16Header(std::ofstream& out, uint32_t rate, uint32_t channels, uint32_t frames) {
    const uint32_t frameBytes = 2 * channels;
    out.write("RIFF", 4);
    PutLittleEndian(out, 36 + frames * frameBytes, 4);
    out.write("WAVEfmt ", 8);
    PutLittleEndian(out, 16, 4);
    PutLittleEndian(out, 1, 2);
    PutLittleEndian(out, channels, 2);
    PutLittleEndian(out, rate, 4);
    PutLittleEndian(out, rate * frameBytes, 4);
    PutLittleEndian(out, frameBytes, 2);
    PutLittleEndian(out, 16, 2);
    out.write("data", 4);
    PutLittleEndian(out, frames * frameBytes, 4);
}

inline void WriteStereo16WaveHeader(std::ofstream& out, uint32_t rate, uint32_t frames) {
    WriteWave16Header(out, rate, 2, frames);
}

// A 16-bit mono file of `samples` at `path`.
inline bool WriteMono16Wave(const std::string& path, uint32_t rate, const int16_t* samples, uint32_t count) {
    std::ofstream out(path, std::ios::binary);
    WriteWave16Header(out, rate, 1, count);
    out.write(reinterpret_cast<const char*>(samples), std::streamsize(size_t(count) * 2));
    return bool(out);
}

// A 16-bit stereo file at `path` of `seconds` of noise at a quarter of full scale at `rate`,
// the same for the same `seed`.
inline void WriteStereo16NoiseWave(const std::string& path, uint32_t rate, uint32_t seconds, uint32_t seed) {
    std::ofstream out(path, std::ios::binary);
    WriteStereo16WaveHeader(out, rate, rate * seconds);
    std::vector<int16_t> chunk(2 * size_t(rate));
    uint32_t state = seed;
    for (uint32_t s = 0; s < seconds; ++s) {
        for (int16_t& v : chunk) {
            state = state * 1664525u + 1013904223u;
            v = int16_t(int32_t(state >> 16) - 32768) / 4;
        }
        out.write(reinterpret_cast<const char*>(chunk.data()), std::streamsize(chunk.size() * 2));
    }
}

}  // namespace bench
