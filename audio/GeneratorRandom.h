#pragma once
// The generator's random numbers: uniform integers 0 to 32767 from the classic 15-bit linear
// congruential sequence. Every build starts a new one from the same seed, so equal settings
// give equal signals, on every machine. Not for anything but test signals and dither.
// A plain value: one owner, one thread.
#include <cstdint>

class GeneratorRandom {
public:
    static constexpr int kMax = 32767;
    static constexpr uint32_t kBuildSeed = 1;

    explicit GeneratorRandom(uint32_t seed = kBuildSeed) : m_State(seed) {}

    int Next() {
        m_State = m_State * 1103515245u + 12345u;
        return static_cast<int>((m_State >> 16) & 0x7FFFu);
    }

private:
    uint32_t m_State;
};
