#pragma once
// The 44-byte header of a PCM wave file that a benchmark writes before its frames.
#include <cstdint>
#include <fstream>

namespace bench {

inline void PutLittleEndian(std::ofstream& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(char((value >> (8 * i)) & 0xFF));
}

// RIFF, fmt and data chunk headers of a 16-bit stereo file of `frames` frames at `rate`.
inline void WriteStereo16WaveHeader(std::ofstream& out, uint32_t rate, uint32_t frames) {
    out.write("RIFF", 4);
    PutLittleEndian(out, 36 + frames * 4, 4);
    out.write("WAVEfmt ", 8);
    PutLittleEndian(out, 16, 4);
    PutLittleEndian(out, 1, 2);
    PutLittleEndian(out, 2, 2);
    PutLittleEndian(out, rate, 4);
    PutLittleEndian(out, rate * 4, 4);
    PutLittleEndian(out, 4, 2);
    PutLittleEndian(out, 16, 2);
    out.write("data", 4);
    PutLittleEndian(out, frames * 4, 4);
}

}  // namespace bench
